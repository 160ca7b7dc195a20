// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/FrameSize.h"

// Converts between a picture size and its "WxH" text; parsing yields nothing unless both sides are
// whole numbers above zero.
std::optional<FrameSize> parseFrameSize(const QByteArray& text)
{
    const qsizetype x = text.indexOf('x');
    // An index of 0 means no width, as in "x240".
    if (x <= 0)
        return std::nullopt;
    bool okW = false, okH = false;
    const int w = text.left(x).toInt(&okW);
    const int h = text.mid(x + 1).toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0)
        return std::nullopt;
    return FrameSize{w, h};
}

QByteArray formatFrameSize(const FrameSize& size)
{
    return QByteArray::number(size.width) + 'x' + QByteArray::number(size.height);
}
