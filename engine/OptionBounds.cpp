// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OptionBounds.h"

#include "engine/FrameSize.h"
#include "engine/OptionAdaptation.h"

#include <optional>

namespace OptionBounds
{
namespace
{

const QList<QByteArray> kBitrates{"-b", "-b:v", "-bt", "-bufsize", "-maxrate", "-ab", "-b:a"};

QString text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

// A finite number that is not negative; nothing for any other text.
std::optional<double> number(const QByteArray& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value >= 0) || value > 1e18)
        return std::nullopt;
    return value;
}

// "768k", "2M" or "128000" in bits per second.
std::optional<double> bitrate(const QByteArray& text)
{
    const char unit = text.isEmpty() ? '\0' : text.back();
    const double scale = unit == 'k' || unit == 'K' ? 1e3 : unit == 'M' ? 1e6 : 1;
    const std::optional<double> value = number(scale == 1 ? text : text.chopped(1));
    if (!value)
        return std::nullopt;
    return *value * scale;
}

// "30", "29.97" or "30000/1001".
std::optional<double> frameRate(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split('/');
    if (parts.size() > 2)
        return std::nullopt;
    const std::optional<double> numerator = number(parts.first());
    const std::optional<double> denominator = parts.size() == 2 ? number(parts.last()) : 1.0;
    if (!numerator || !denominator || *denominator <= 0)
        return std::nullopt;
    return *numerator / *denominator;
}

QString pastBound(const QString& what, const QString& bound)
{
    return QStringLiteral("%1 is past what the window's commands write (%2)").arg(what, bound);
}

QString unreadable(const QString& what)
{
    return QStringLiteral("%1 has no value the engine can read").arg(what);
}

QString rateRefusal(const QString& what, const QByteArray& value)
{
    const std::optional<double> rate = frameRate(value);
    if (!rate || *rate <= 0)
        return unreadable(what);
    if (*rate > kMaxFrameRate)
        return pastBound(what, QStringLiteral("at most %1 frames a second").arg(kMaxFrameRate));
    return {};
}

QString sizeRefusal(const QString& what, const std::optional<FrameSize>& size)
{
    if (!size)
        return unreadable(what);
    if (size->width > kMaxWidth || size->height > kMaxHeight)
        return pastBound(what, QStringLiteral("at most %1x%2").arg(kMaxWidth).arg(kMaxHeight));
    return {};
}

QString wholeNumberRefusal(const QString& what, const QByteArray& value, int bound)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!ok || n < 0)
        return unreadable(what);
    if (n > bound)
        return pastBound(what, QStringLiteral("at most %1").arg(bound));
    return {};
}

QString bitrateRefusal(const QString& what, const QByteArray& value, double bound)
{
    const std::optional<double> bits = bitrate(value);
    if (!bits)
        return unreadable(what);
    if (*bits > bound)
        return pastBound(what, QStringLiteral("at most %1k").arg(bound / 1000));
    return {};
}

// The frame of scale=W:H or pad=W:H:X:Y; nothing when its first two values are no numbers.
std::optional<FrameSize> filterFrame(const QByteArray& arguments)
{
    const QList<QByteArray> values = arguments.split(':');
    if (values.size() < 2)
        return std::nullopt;
    return parseFrameSize(values.at(0) + 'x' + values.at(1));
}

} // namespace

QString refusal(const EncoderOption& option)
{
    const QByteArray& name = option.name;
    const QByteArray& value = option.value;
    const QString what = QStringLiteral("the option %1 %2").arg(text(name), text(value));
    if (name == "-threads")
        return value == "auto" ? QString() : wholeNumberRefusal(what, value, kMaxThreads);
    if (name == "-r")
        return rateRefusal(what, value);
    if (name == "-s")
        return sizeRefusal(what, parseFrameSize(value));
    if (kBitrates.contains(name))
        return bitrateRefusal(what, value, kMaxBitsPerSecond);
    if (name == "-g")
        return wholeNumberRefusal(what, value, kMaxKeyFrameDistance);
    if (name == "-ar")
        return wholeNumberRefusal(what, value, kMaxSampleRate);
    if (name == "-ac")
        return wholeNumberRefusal(what, value, kMaxChannels);
    return {};
}

QString filterRefusal(const QByteArray& filter)
{
    const qsizetype equals = filter.indexOf('=');
    const QByteArray name = filter.left(equals).trimmed();
    const QByteArray arguments = equals < 0 ? QByteArray() : filter.mid(equals + 1).trimmed();
    const QString what = QStringLiteral("the video filter %1").arg(text(filter.trimmed()));
    if (name == "fps")
        return rateRefusal(what, arguments);
    if (name == "scale" && arguments == OptionAdaptation::kEvenScaleSize)
        return {};
    if (name == "scale" || name == "pad")
        return sizeRefusal(what, filterFrame(arguments));
    return {};
}

} // namespace OptionBounds
