// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// Test media made by the installed ffmpeg, and what ffprobe reads back from a file.
namespace Media
{

// A short FLV clip: a noisy test pattern (so encoders spend the bitrate they are given)
// and a tone, both exactly `seconds` long.
struct Clip {
    QString videoCodec; // "flv1" (Sorenson), "libx264", or empty for sound alone
    QString audioCodec; // "libmp3lame" or "aac"
    QSize size;
    int seconds = 2;
};

// Writes the clip to path (its folder is created); false when ffmpeg fails.
bool makeFlv(const QString& path, const Clip& clip);

struct Probe {
    bool readable = false;
    QString formatName; // ffprobe's demuxer name, e.g. "mov,mp4,m4a,3gp,3g2,mj2", "avi"
    QString majorBrand; // ISO files only: "isom", "3gp5", "3g2a", ...
    QString videoCodec; // empty when there is no video stream
    QString audioCodec; // empty when there is no audio stream
    QSize size;
    int channels = 0;
    double duration = 0;   // of the longest stream, in seconds
    double frameRate = 0;  // of the video stream
    double videoKbits = 0; // measured from the video packets
    double audioKbits = 0; // measured from the audio packets
};

Probe probe(const QString& path);

// Whether ffmpeg decodes every frame of the file without a single error.
bool decodesCleanly(const QString& path);

// "mp4 h264/aac 320x240 2ch 2.00 s 950 kbit/s"
QString describe(const Probe& probe);

} // namespace Media
