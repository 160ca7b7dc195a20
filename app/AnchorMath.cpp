// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/AnchorMath.h"

#include <algorithm>

namespace AnchorMath
{

int delta(int current, int last, int reference)
{
    // With reference 100, a change from 80 to 130 counts as 30, and from 80 to 90 as 0.
    return std::max(current, reference) - std::max(last, reference);
}

QRect apply(const QRect& rect, quint32 flags, int dx, int dy)
{
    int left = rect.left();
    int top = rect.top();
    // One past QRect::right(), so that right - left below gives the width back.
    int right = rect.left() + rect.width();
    int bottom = rect.top() + rect.height();
    if (flags & 8u)
        bottom += dy;
    if (flags & 4u)
        right += dx;
    // A move shifts both edges: with 8 also set, bottom gets dy twice and the height grows by dy
    // once.
    if (flags & 2u) {
        top += dy;
        bottom += dy;
    }
    if (flags & 1u) {
        left += dx;
        right += dx;
    }
    return QRect(left, top, right - left, bottom - top);
}

} // namespace AnchorMath
