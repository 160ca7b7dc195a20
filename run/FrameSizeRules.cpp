// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/FrameSizeRules.h"

#include <array>

namespace
{

// Checks a frame size against a table of rules, each a test paired with its message, and returns
// the first message that applies.
struct SizeRule {
    bool (*refuses)(int width, int height);
    const char* text;
};

// Order decides the message: 15x2001 breaks all three but reports the first. Together they leave
// even sizes from 20 to 1998.
const std::array<SizeRule, 3> kSizeRules{{
    {[](int w, int h) { return w < 20 || h < 20; },
     "The width and height should not be less than 20."},
    {[](int w, int h) { return w >= 2000 || h >= 2000; },
     "The width and height should be less than 2000."},
    {[](int w, int h) { return w % 2 != 0 || h % 2 != 0; },
     "The width and height should be multiples of 2."},
}};

} // namespace

QString frameSizeRefusal(int width, int height)
{
    for (const SizeRule& rule : kSizeRules) {
        if (rule.refuses(width, height))
            return QString::fromLatin1(rule.text);
    }
    return QString();
}
