// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncoderReport.h"

#include <QRegularExpression>

namespace
{

// Reads the encoder's log one line at a time and keeps the facts of the first input. addLine()
// passes each line to the last-word reader and the kept lines, then narrows down: untagged lines,
// metadata entries and lines outside the first input go no further. What is left is tried by the
// static parsers, which hold no state and return nothing on a mismatch. The first value found for
// a fact stays.
qsizetype indentOf(const QByteArray& line)
{
    qsizetype blanks = 0;
    while (blanks < line.size() && line.at(blanks) == ' ')
        ++blanks;
    return blanks;
}

} // namespace

void EncoderReport::addLine(const QByteArray& raw)
{
    m_lastWord.addLine(raw);
    const FailureReason::EncoderLine read = FailureReason::readLine(raw);
    const QByteArray& line = read.line;
    if (!line.trimmed().isEmpty()) {
        // Untagged lines are kept as well, since this comes before the tag check; beyond twelve
        // the oldest one goes.
        m_lastLines.append(line);
        if (m_lastLines.size() > kKeptLines)
            m_lastLines.removeFirst();
    }
    if (!read.levelTagged)
        return;
    // A metadata block's entries are the file's own words, however they are shaped.
    const qsizetype indent = indentOf(line);
    // With "Metadata:" at indent 2, an entry at indent 4 is skipped, while the next tagged line at
    // indent 2 or less ends the block and is read as usual.
    if (m_metadataIndent >= 0 && indent > m_metadataIndent)
        return;
    m_metadataIndent = -1;
    if (line.mid(indent) == "Metadata:") {
        m_metadataIndent = int(indent);
        return;
    }
    // Only the first input's block counts; outputs and later inputs print their own.
    if (line.startsWith("Input #")) {
        // "Input #0, flv, from '...':"
        if (!m_inputSeen)
            m_inputFormat = line.split(',').value(1).trimmed();
        // Set from m_inputSeen before that flag changes: true for the first "Input #" line, false
        // for later ones.
        m_inInput = !m_inputSeen;
        m_inputSeen = true;
        return;
    }
    if (!line.startsWith(' ')) {
        m_inInput = false;
        return;
    }
    if (!m_inInput)
        return;
    if (!m_inputSeconds)
        m_inputSeconds = parseDuration(line);
    if (!m_inputVideoSize) {
        m_inputVideoSize = parseVideoSize(line);
        // Rate and aspect come from the line that gave the size, so all three describe the same
        // stream; one missing there is not filled from a later stream.
        if (m_inputVideoSize) {
            m_inputFrameRate = parseFrameRate(line);
            m_inputSampleAspect = parseSampleAspect(line);
        }
    }
}

std::optional<double> EncoderReport::parseDuration(const QByteArray& line)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*Duration: (\\d+):(\\d\\d):(\\d\\d(?:\\.\\d+)?)"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(line));
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 +
           m.captured(3).toDouble();
}

std::optional<FrameSize> EncoderReport::parseVideoSize(const QByteArray& line)
{
    // The size must follow a comma and end at a blank, a comma or the line's end, so a codec tag
    // such as "/ 0x31637661)" is not taken for one.
    static const QRegularExpression re(
        QStringLiteral("^\\s*Stream #\\S+.*: Video: .*?, (\\d+)x(\\d+)(?:[ ,]|$)"));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(line));
    if (!m.hasMatch())
        return std::nullopt;
    const FrameSize size{m.captured(1).toInt(), m.captured(2).toInt()};
    // A number too large for an int converts to 0 and is refused here too.
    if (size.width <= 0 || size.height <= 0)
        return std::nullopt;
    return size;
}

std::optional<double> EncoderReport::parseFrameRate(const QByteArray& line)
{
    if (!line.contains(": Video: "))
        return std::nullopt;
    static const QRegularExpression fps(QStringLiteral(", (\\d+(?:\\.\\d+)?)(k?) fps(?:,|\\s|$)"));
    static const QRegularExpression tbr(QStringLiteral(", (\\d+(?:\\.\\d+)?)(k?) tbr(?:,|\\s|$)"));
    // fps goes first; a zero rate falls through, so "0 fps, 25 tbr" gives 25. A "k" multiplies:
    // "1k tbr" gives 1000.
    for (const QRegularExpression* re : {&fps, &tbr}) {
        const QRegularExpressionMatch m = re->match(QString::fromLatin1(line));
        if (!m.hasMatch())
            continue;
        const double rate = m.captured(1).toDouble() * (m.captured(2).isEmpty() ? 1 : 1000);
        if (rate > 0)
            return rate;
    }
    return std::nullopt;
}

std::optional<double> EncoderReport::parseSampleAspect(const QByteArray& line)
{
    static const QRegularExpression re(QStringLiteral(": Video: .*\\[SAR (\\d+):(\\d+) "));
    const QRegularExpressionMatch m = re.match(QString::fromLatin1(line));
    if (!m.hasMatch())
        return std::nullopt;
    const double width = m.captured(1).toDouble();
    const double height = m.captured(2).toDouble();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return width / height;
}

OptionAdaptation::SourceFacts EncoderReport::sourceFacts() const
{
    // Size and rate may stay unset, but a missing aspect becomes 1, square pixels.
    return {m_inputVideoSize, m_inputFrameRate, m_inputSampleAspect.value_or(1)};
}
