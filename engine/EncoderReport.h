// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/FailureReason.h"
#include "engine/FrameSize.h"
#include "engine/OptionAdaptation.h"

#include <QByteArray>
#include <QList>
#include <optional>

// What the encoder's log lines (its standard error) tell about the input: its length and
// the size, frame rate and sample aspect of its first video stream; its last word on the run;
// and the last lines, kept for the run log. The encoder runs with level tags
// ("-loglevel level+info"): only a tagged line begins a message of its own, so facts are
// read from tagged lines alone, outside every "Metadata:" block. A file's own values (a
// line break in a metadata key or value) can then shape no fact.
class EncoderReport
{
public:
    static constexpr qsizetype kKeptLines = 12;

    void addLine(const QByteArray& line);

    std::optional<double> inputSeconds() const { return m_inputSeconds; }
    std::optional<FrameSize> inputVideoSize() const { return m_inputVideoSize; }
    std::optional<double> inputFrameRate() const { return m_inputFrameRate; }
    std::optional<double> inputSampleAspect() const { return m_inputSampleAspect; }
    // The input's picture as adapting a command needs it.
    OptionAdaptation::SourceFacts sourceFacts() const;
    const QList<QByteArray>& lastLines() const { return m_lastLines; }
    const FailureReason::LastWord& lastWord() const { return m_lastWord; }
    // How the encoder read the input ("flv", "png_pipe"); empty before its "Input #0" line.
    const QByteArray& inputFormat() const { return m_inputFormat; }

    // "  Duration: 00:01:02.50, start: ..." gives 62.5; "Duration: N/A" and other lines nothing.
    static std::optional<double> parseDuration(const QByteArray& line);
    // "    Stream #0:0: Video: flv1, yuv420p, 320x240, ..." gives 320x240.
    static std::optional<FrameSize> parseVideoSize(const QByteArray& line);
    // The same line's "25 fps" (or, without it, "25 tbr") gives 25.
    static std::optional<double> parseFrameRate(const QByteArray& line);
    // The same line's "[SAR 4:3 DAR 16:9]" gives 4/3; "SAR 0:1" (unknown) and none give nothing.
    static std::optional<double> parseSampleAspect(const QByteArray& line);

private:
    bool m_inInput = false;
    int m_metadataIndent = -1; // within a "Metadata:" block of this indent; -1: none
    bool m_inputSeen = false;
    std::optional<double> m_inputSeconds;
    std::optional<FrameSize> m_inputVideoSize;
    std::optional<double> m_inputFrameRate;
    std::optional<double> m_inputSampleAspect;
    QList<QByteArray> m_lastLines;
    FailureReason::LastWord m_lastWord;
    QByteArray m_inputFormat;
};
