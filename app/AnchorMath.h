// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QtGlobal>

// The anchoring arithmetic, free of widgets.
namespace AnchorMath
{

// The change that counts between two sizes: sizes below the reference count as it.
int delta(int current, int last, int reference);

// The rectangle (left, top, right, bottom) after a change of (dx, dy) under the flags
// 1 move x, 2 move y, 4 size x, 8 size y.
QRect apply(const QRect& rect, quint32 flags, int dx, int dy);

} // namespace AnchorMath
