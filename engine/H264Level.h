// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/FrameSize.h"

#include <QByteArray>
#include <optional>

// The H.264 levels as the standard's table gives them: each level bounds the frame size (in
// 16x16 macroblocks) and the macroblocks coded per second. A player built for a level may
// refuse a stream that passes its bounds.
namespace H264Level
{

// A level as "-level" writes it: "13" or "1.3" for 1.3, as the number 13. Nothing for another
// text.
std::optional<int> parse(const QByteArray& text);

// The lowest level, at least atLeast, whose bounds take frames of that size at that rate (0:
// the rate is not known, only the size counts); nothing when no level does.
std::optional<int> lowestFitting(int atLeast, const FrameSize& frame, double rate);

} // namespace H264Level
