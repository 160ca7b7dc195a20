// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/MediaFacts.h"

#include <QByteArray>

// Facts and copies from FFmpeg's own libraries, on files given by descriptor. Each call is
// one file's work in the reader's child for that file: a crafted file that crashes the
// libraries takes only that child with it.
namespace MediaReader
{

struct Outcome {
    bool ok = false;
    QByteArray text; // the facts (factsText), or the libraries' words on why not
};

// The length, the first video and sound streams, and the first video frame decoded in
// memory: its true size, the stream's rate and the pixels' aspect.
Outcome probe(int source);
// The first video and sound streams read through to their last packet, nothing decoded.
Outcome read(int source);
// The first video and sound streams' packets copied into MP4 (moved to the front for
// playing while loading), timestamps kept; written through outputPath, which names the
// output's descriptor. The source's facts as read on the way, then the output's under "out-".
Outcome copy(int source, const QByteArray& outputPath);

// The libraries' encoders, by name.
QList<QByteArray> encoderNames();

} // namespace MediaReader
