// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/H264Level.h"

#include <cmath>

namespace H264Level
{
namespace
{

struct Bounds {
    int level;
    int frameMacroblocks;
    double macroblocksPerSecond;
};

// Table A-1 of the standard (level 1b left out: no designed command names it).
constexpr Bounds kLevels[] = {
    {10, 99, 1485},     {11, 396, 3000},     {12, 396, 6000},     {13, 396, 11880},
    {20, 396, 11880},   {21, 792, 19800},    {22, 1620, 20250},   {30, 1620, 40500},
    {31, 3600, 108000}, {32, 5120, 216000},  {40, 8192, 245760},  {41, 8192, 245760},
    {42, 8704, 522240}, {50, 22080, 589824}, {51, 36864, 983040}, {52, 36864, 2073600},
};

} // namespace

std::optional<int> parse(const QByteArray& text)
{
    bool ok = false;
    if (text.contains('.')) {
        const double value = text.toDouble(&ok);
        return ok ? std::optional<int>(int(std::lround(value * 10))) : std::nullopt;
    }
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> lowestFitting(int atLeast, const FrameSize& frame, double rate)
{
    // In 64 bits: a forged frame size must not wrap round to a small one.
    const qint64 macroblocks =
        ((qint64(frame.width) + 15) / 16) * ((qint64(frame.height) + 15) / 16);
    for (const Bounds& bounds : kLevels) {
        if (bounds.level < atLeast || macroblocks > bounds.frameMacroblocks)
            continue;
        // A little room for rates written to two decimals (29.97 for 30000/1001).
        if (rate > 0 && macroblocks * rate > bounds.macroblocksPerSecond * 1.0001)
            continue;
        return bounds.level;
    }
    return std::nullopt;
}

} // namespace H264Level
