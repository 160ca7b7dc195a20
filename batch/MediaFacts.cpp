// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/MediaFacts.h"

#include "engine/RunOutcome.h"

namespace
{

// Seventeen significant digits bring a finite double back to exactly the same value, which
// operator==, comparing without tolerance, depends on after a round trip through text.
QByteArray number(double value)
{
    return QByteArray::number(value, 'g', 17);
}

std::optional<double> parseNumber(const QByteArray& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

} // namespace

bool MediaFacts::operator==(const MediaFacts& o) const
{
    return headerSeconds == o.headerSeconds && contentSeconds == o.contentSeconds &&
           videoCodec == o.videoCodec && audioCodec == o.audioCodec && audioRate == o.audioRate &&
           audioChannels == o.audioChannels && picture.size == o.picture.size &&
           picture.frameRate == o.picture.frameRate &&
           picture.sampleAspect == o.picture.sampleAspect && format == o.format;
}

QByteArray factsText(const MediaFacts& facts, const QByteArray& prefix)
{
    QByteArray text;
    // With the prefix "out-", a header length of 12.5 becomes the line "out-header=12.5". Facts
    // that are not known write no line at all.
    const auto add = [&](const char* key, const QByteArray& value) {
        // A value is one line: the reader's own words, never a file's line breaks.
        QByteArray clean = value;
        clean.replace('\n', ' ');
        text += prefix + key + '=' + clean + '\n';
    };
    if (facts.headerSeconds)
        add("header", number(*facts.headerSeconds));
    if (facts.contentSeconds)
        add("content", number(*facts.contentSeconds));
    if (!facts.videoCodec.isEmpty())
        add("video", facts.videoCodec.toUtf8());
    if (!facts.audioCodec.isEmpty())
        add("audio", facts.audioCodec.toUtf8());
    if (facts.audioRate > 0)
        add("rate", QByteArray::number(facts.audioRate));
    if (!facts.audioChannels.isEmpty())
        add("channels", facts.audioChannels.toUtf8());
    if (facts.picture.size)
        add("size", formatFrameSize(*facts.picture.size));
    if (facts.picture.frameRate)
        add("fps", number(*facts.picture.frameRate));
    // Square pixels write no line; parseFactsText() then leaves the field as a new MediaFacts has
    // it.
    if (facts.picture.sampleAspect != 1)
        add("sar", number(facts.picture.sampleAspect));
    if (!facts.format.isEmpty())
        add("format", facts.format);
    return text;
}

// Facts of two files can share one text. Read with an empty prefix, the line "out-video=h264" has
// the key "out-video", which matches nothing here, so the source's facts are not overwritten by
// the output's.
MediaFacts parseFactsText(const QByteArray& text, const QByteArray& prefix)
{
    MediaFacts facts;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith(prefix))
            continue;
        // The first '=' after the prefix ends the key, so a value may itself contain that sign.
        const qsizetype equals = line.indexOf('=', prefix.size());
        if (equals < 0)
            continue;
        const QByteArray key = line.mid(prefix.size(), equals - prefix.size());
        const QByteArray value = line.mid(equals + 1);
        if (key == "header") {
            facts.headerSeconds = parseNumber(value);
        } else if (key == "content") {
            facts.contentSeconds = parseNumber(value);
        } else if (key == "video") {
            facts.videoCodec = QString::fromUtf8(value);
        } else if (key == "audio") {
            facts.audioCodec = QString::fromUtf8(value);
        } else if (key == "rate") {
            // An unreadable rate becomes 0, which is also what an unknown rate is.
            facts.audioRate = value.toInt();
        } else if (key == "channels") {
            facts.audioChannels = QString::fromUtf8(value);
        } else if (key == "size") {
            facts.picture.size = parseFrameSize(value);
        } else if (key == "fps") {
            facts.picture.frameRate = parseNumber(value);
        } else if (key == "sar") {
            const std::optional<double> sar = parseNumber(value);
            // A zero, negative or unreadable ratio is passed over, and the field keeps its
            // starting value.
            if (sar && *sar > 0)
                facts.picture.sampleAspect = *sar;
        } else if (key == "format") {
            facts.format = value;
        }
    }
    return facts;
}

// Only the first problem found is told. Missing streams come before the length, since they say
// more about what went wrong than a short output does.
QString outputProblem(const MediaFacts& source, const MediaFacts& output, double expectedSeconds,
                      bool videoWanted)
{
    // A source without video asks for none in the output, whatever videoWanted says.
    if (videoWanted && !source.videoCodec.isEmpty() && output.videoCodec.isEmpty())
        return QStringLiteral("the output has no video");
    if (!source.audioCodec.isEmpty() && output.audioCodec.isEmpty())
        return QStringLiteral("the output has no sound");
    // contentSeconds comes from reading the packets through, so facts from a mere probe would end
    // here.
    if (!output.contentSeconds || *output.contentSeconds <= 0)
        return QStringLiteral("the output holds nothing to play");
    if (!RunOutcomes::aboutAsLong(*output.contentSeconds, expectedSeconds))
        return QStringLiteral("the output is %1 s long; expected %2 s")
            .arg(*output.contentSeconds, 0, 'f', 2)
            .arg(expectedSeconds, 0, 'f', 2);
    return QString();
}
