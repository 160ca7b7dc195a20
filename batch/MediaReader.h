// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/MediaFacts.h"
#include "batch/ReaderMessages.h"

#include <QByteArray>
#include <functional>

// Facts and copies from FFmpeg's own libraries, on files given by descriptor. Each call is
// one file's work in the reader's child for that file: a crafted file that crashes the
// libraries takes only that child with it.
namespace MediaReader
{

struct Outcome {
    // Done, Failed, or NotCopied (a copy's source that MP4 does not take as it is).
    ReaderMessages::Ending ending = ReaderMessages::Ending::Failed;
    QByteArray text; // the facts (factsText), or the libraries' words on why not
};

// The length, the first video and sound streams, and the first video frame decoded in
// memory: its true size, the stream's rate and the pixels' aspect.
Outcome probe(int source);
// The first video and sound streams read through to their last packet, nothing decoded.
Outcome read(int source);
// The source probed, and when MP4 takes its streams as they are (H.264 video, AAC or MP3
// sound, a length told), its first video and sound streams' packets copied into MP4 (moved
// to the front for playing while loading), timestamps kept, from that one opening; written
// through outputPath, which names the output's descriptor. copying is called once the
// source is known and before anything is written. The source's facts as read on the way,
// then the output's under "out-"; NotCopied with the source's facts when nothing is written.
Outcome copy(int source, const QByteArray& outputPath, const std::function<void()>& copying);

// The libraries' encoders, by name.
QList<QByteArray> encoderNames();

} // namespace MediaReader
