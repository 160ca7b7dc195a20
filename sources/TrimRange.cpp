// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/TrimRange.h"

#include <algorithm>

// Limits the end first and derives the start from it: 12 to 15 on a 10-second source becomes 9 to
// 10.
TrimRange correctedTrim(int start, int end, int duration)
{
    TrimRange range{start, std::min(end, duration)};
    if (range.end == 0) {
        range.start = 0;
        range.end = 1;
    }
    if (range.start >= range.end)
        range.start = range.end - 1;
    return range;
}
