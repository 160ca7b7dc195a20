// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CommandRules.h"

#include "contract/NativeName.h"
#include "engine/OptionBounds.h"

#include <QPair>
#include <QSet>

namespace CommandRules
{
namespace
{

// Before the input: the builders' "-y", the adaptation's seek, and the pace and repetition of
// the one input's reading.
const QSet<QByteArray> kInputOptions{"-y", "-ss", "-re", "-stream_loop"};

// After it: what the builders and the adaptation write. Containers and filters are checked
// by their values below.
const QSet<QByteArray> kOutputOptions{
    "-y",  "-ss",      "-t",       "-f",  "-vcodec",  "-acodec", "-b",         "-b:v",    "-b:a",
    "-bt", "-bufsize", "-maxrate", "-g",  "-threads", "-level",  "-coder",     "-s",      "-r",
    "-ac", "-ab",      "-ar",      "-vn", "-vtag",    "-vf",     "-profile:v", "-pix_fmt"};

// Containers of one file each.
const QSet<QByteArray> kConversionFormats{"mp4", "3gp", "3g2"};

// The endings the window names outputs with, and the container of one file the encoder picks
// by each (others pick playlists with segment files, or numbered pictures).
const QList<QPair<QByteArray, QByteArray>> kOutputEndings{
    {".mp4", "mp4"},  {".3gp", "3gp"}, {".3g2", "3g2"}, {".avi", "avi"},
    {".mpg", "mpeg"}, {".wmv", "asf"}, {".mp3", "mp3"}};

// The filters the adaptation writes; none of them reads or writes a file.
const QSet<QByteArray> kFilters{"scale", "pad", "setsar", "fps"};

QString text(const QByteArray& bytes)
{
    return NativeName::toText(bytes);
}

bool isAbsolutePath(const QByteArray& path)
{
    return path.startsWith('/');
}

// A plain chain of the adaptation's filters, without labels, a second chain or a source.
QString filterRefusal(const QByteArray& chain)
{
    if (chain.contains('[') || chain.contains(';'))
        return QStringLiteral("the video filter %1 is not a plain chain").arg(text(chain));
    for (const QByteArray& filter : chain.split(',')) {
        const QByteArray name = filter.left(filter.indexOf('=')).trimmed();
        if (!kFilters.contains(name))
            return QStringLiteral("the video filter %1 is none the engine writes").arg(text(name));
        if (const QString why = OptionBounds::filterRefusal(filter); !why.isEmpty())
            return why;
    }
    return {};
}

QString optionRefusal(const EncoderOption& option, bool probe)
{
    if (!kOutputOptions.contains(option.name))
        return QStringLiteral("the option %1 is none the window's commands use")
            .arg(text(option.name));
    if (option.name == "-f" &&
        !(probe ? option.value == "image2" : kConversionFormats.contains(option.value)))
        return QStringLiteral("the container %1 is none the window's %2 use")
            .arg(text(option.value),
                 probe ? QStringLiteral("probes") : QStringLiteral("conversions"));
    if (option.name == "-vf")
        return filterRefusal(option.value);
    return OptionBounds::refusal(option);
}

} // namespace

QByteArray containerOf(const QByteArray& output)
{
    const QByteArray lower = output.toLower();
    for (const auto& [ending, container] : kOutputEndings) {
        if (lower.endsWith(ending))
            return container;
    }
    return {};
}

QString refusal(const EncoderCommand& command, bool probe)
{
    for (const EncoderOption& option : command.inputOptions) {
        if (!kInputOptions.contains(option.name))
            return QStringLiteral("the input option %1 is none the window's commands use")
                .arg(text(option.name));
    }
    if (!isAbsolutePath(command.input))
        return QStringLiteral("the input %1 is no absolute path").arg(text(command.input));
    if (!isAbsolutePath(command.output))
        return QStringLiteral("the output %1 is no absolute path").arg(text(command.output));
    if (!probe && containerOf(command.output).isEmpty())
        return QStringLiteral("the output %1 ends in none of the window's extensions")
            .arg(text(command.output));
    for (const EncoderOption& option : command.outputOptions) {
        if (const QString why = optionRefusal(option, probe); !why.isEmpty())
            return why;
    }
    // A probe's picture is one frame in one file: exactly the designed options.
    if (probe) {
        const EncoderOptions& out = command.outputOptions;
        bool ok = false;
        const double length = out.valueOf({"-t"}).toDouble(&ok);
        if (out.valueOf({"-f"}) != "image2" || !ok || length <= 0 || length > 1 ||
            out.size() != 3 || !out.has("-y"))
            return QStringLiteral("a probe writes one picture with -y -f image2 -t <length>");
    }
    return {};
}

} // namespace CommandRules
