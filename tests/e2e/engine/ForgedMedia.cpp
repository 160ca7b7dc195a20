// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/engine/ForgedMedia.h"

#include "tests/e2e/engine/EngineHarness.h"

#include <QTest>

namespace ForgedMedia
{

bool make(const QString& source, const QString& forged, const QString& lines)
{
    // ffmpeg splits a -metadata argument at its first '=', so the key runs from x through lines to
    // y and the value is 1; lines must therefore hold no '='. Copying the streams keeps the
    // source's real length and picture size.
    return EngineHarness::makeMedia(
        forged, {"-i", source, "-c", "copy", "-metadata", "x\n" + lines + "\ny=1"});
}

void addRows()
{
    QTest::addColumn<QString>("lines");
    QTest::newRow("a shorter length")
        << "  Duration: 00:00:01.00, start: 0.000000, bitrate: 1 kb/s";
    QTest::newRow("a longer length") << "  Duration: 99:59:56.00, start: 0.000000, bitrate: 1 kb/s";
    QTest::newRow("a tall narrow picture")
        << "  Stream #0:0: Video: flv1, yuv420p, 64x1000, 200 kb/s, 25 fps, 25 tbr, 1k tbn";
}

} // namespace ForgedMedia
