// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A part of a source, in whole seconds from its beginning.
struct TrimRange {
    int start = 0;
    int end = 0;
};

// The range a chosen start and end come to on a source of the given length: an end beyond
// the source is cut to its length, an end of 0 makes the first second, and a start not before
// the end moves to the second before it. So 0 <= start < end always holds.
TrimRange correctedTrim(int start, int end, int duration);
