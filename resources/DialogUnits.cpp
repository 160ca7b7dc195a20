// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/DialogTemplate.h"

#include <cmath>

// Rounds both edges to pixels and subtracts, so controls that touch in units still touch: x 7,
// width 392 runs from 11 to 599.
QRect dialogUnitsToPixels(int x, int y, int width, int height)
{
    auto px = [](int units, double scale) { return static_cast<int>(std::lround(units * scale)); };
    const int left = px(x, 1.5);
    const int top = px(y, 1.625);
    return QRect(left, top, px(x + width, 1.5) - left, px(y + height, 1.625) - top);
}
