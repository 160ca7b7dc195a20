// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartArguments.h"

#include "contract/LicenceNotice.h"
#include "contract/NativeName.h"
#include "contract/NativePath.h"

#include <QDir>

namespace
{

// Turns the command line into a StartRequest. Arguments are first decoded from argv, then parsed
// once from left to right, and the first one that settles the outcome (help, version, unknown
// option or unusable file) ends the parsing. File names that pass the checks gather in the request
// as absolute paths. Nothing is printed here: the refusal line, the help and the version text are
// returned as strings.
StartRequest refuse(const QString& line, int status)
{
    StartRequest request;
    request.action = StartRequest::Action::Refuse;
    request.refusal = line;
    request.exitStatus = status;
    return request;
}

// Empty when path names an existing file the window may be given; else why not.
QString fileRefusal(const QString& path)
{
    if (path.isEmpty())
        return QStringLiteral("an empty file name");
    if (path.contains(QLatin1String("://")) && !NativePath::exists(path))
        return QStringLiteral("not a local file: ") + path;
    if (!NativePath::exists(path))
        return QStringLiteral("no such file: ") + path;
    if (NativePath::isFolder(path))
        return QStringLiteral("a folder, not a file: ") + path;
    return {};
}

} // namespace

namespace StartArguments
{

QStringList fromArgv(int argc, const char* const* argv)
{
    QStringList arguments;
    // Skips the program name; an argc of 0 or 1 gives an empty list.
    for (int i = 1; i < argc; ++i)
        arguments << NativeName::toText(argv[i]);
    return arguments;
}

StartRequest parse(const QStringList& arguments)
{
    StartRequest request;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        // A lone "-" is too short to be an option and is checked as a file name, as is an empty
        // argument.
        if (!optionsEnded && argument.startsWith(QLatin1Char('-')) && argument.size() > 1) {
            if (argument == QLatin1String("--")) {
                // The first "--" is not listed itself; a second one is taken as a file name.
                optionsEnded = true;
            } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
                // Files gathered so far are dropped and later arguments go unread, but a bad file
                // name before --help is refused first.
                return {StartRequest::Action::Help, {}, {}, 0};
            } else if (argument == QLatin1String("--version")) {
                return {StartRequest::Action::Version, {}, {}, 0};
            } else {
                return refuse(
                    QStringLiteral("unknown option %1 (see reelpress --help)").arg(argument),
                    kBadUsage);
            }
            continue;
        }
        // One bad name refuses the whole start, including the good files before it.
        if (const QString refusal = fileRefusal(argument); !refusal.isEmpty())
            return refuse(refusal, kNotAFile);
        // The running window may have another current folder.
        request.files << QDir::toNativeSeparators(NativePath::absolute(argument));
    }
    // Without arguments this is still Run, with no files.
    return request;
}

QString helpText()
{
    return QStringLiteral(
        "Usage: reelpress [OPTION]... [FILE]...\n"
        "Convert a batch of Flash videos (FLV) in one window: MP4 for portable players,\n"
        "3GP or 3G2 for mobile phones, AVI, MPEG-1 or MPEG-2, WMV, or MP3 (sound only).\n"
        "\n"
        "Each FILE is added to the list as the Add button adds a picked file: it is\n"
        "checked first and listed once it can be read. Each user has one Reelpress\n"
        "window: while one runs, a later start hands its files to that window, brings\n"
        "it to the front and ends. A window that is busy checking or converting files\n"
        "does not take them.\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "      --version  show the version and exit\n"
        "      --         take every later argument as a FILE\n"
        "\n"
        "Environment:\n"
        "  DISPLAY, WAYLAND_DISPLAY  the display the window opens on; without one,\n"
        "                            reelpress says so and ends\n"
        "\n"
        "Exit status:\n"
        "  0  the window was closed, or the running window took the files\n"
        "  1  no display, a FILE that is not an existing file, or a running window that\n"
        "     did not take the files\n"
        "  2  an unknown option\n"
        "\n"
        "Converting without a window, several files at a time: reelpress-batch(1).\n");
}

QString versionText()
{
    // REEL_VERSION is joined at compile time, so it must expand to a string literal.
    return QStringLiteral("reelpress " REEL_VERSION "\n") + QString::fromUtf8(kLicenceNotice);
}

} // namespace StartArguments
