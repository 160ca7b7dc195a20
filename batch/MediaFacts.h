// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/OptionAdaptation.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What the reader learned of a media file from its streams and packets.
struct MediaFacts {
    std::optional<double> headerSeconds;  // the length the file gives for itself
    std::optional<double> contentSeconds; // how far its packets reach (a read-through only)
    QString videoCodec;                   // empty: no video stream
    QString audioCodec;                   // empty: no audio stream
    int audioRate = 0;                    // Hz
    QString audioChannels;                // the encoder's word: "mono", "stereo", ...
    // The first video frame as decoded (a probe only): its true shape, and the stream's rate.
    OptionAdaptation::SourceFacts picture;
    QByteArray format; // how the file was read ("flv", "png_pipe")

    bool operator==(const MediaFacts& o) const;
};

// The facts as the reader's answer carries them: one "key=value" line each, keys after
// prefix; and back. Unknown keys and lines are passed over.
QByteArray factsText(const MediaFacts& facts, const QByteArray& prefix = QByteArray());
MediaFacts parseFactsText(const QByteArray& text, const QByteArray& prefix = QByteArray());

// What is wrong with an output against its source: a stream the source has and the output
// lacks (video only when wanted), or a length not about the expected one. Empty when nothing.
QString outputProblem(const MediaFacts& source, const MediaFacts& output, double expectedSeconds,
                      bool videoWanted);
