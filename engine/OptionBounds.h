// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EncoderCommand.h"

#include <QString>

// The values the window's commands and the engine's adaptation write, at their largest: a
// hand-off that asks for more threads, frames, pixels or bits than any profile gives would
// run without a bound, and is refused with what the engine takes instead.
namespace OptionBounds
{

inline constexpr int kMaxThreads = 16;
inline constexpr double kMaxFrameRate = 60;
inline constexpr int kMaxWidth = 2500;
inline constexpr int kMaxHeight = 2000;
// Any list's bitrate may be chosen for any output, sound only included.
inline constexpr double kMaxBitsPerSecond = 10'000'000;
inline constexpr int kMaxKeyFrameDistance = 300;
inline constexpr int kMaxSampleRate = 48000;
inline constexpr int kMaxChannels = 2;

// Why the option's value is past its bound, in one line; empty when it is within it or the
// option has none.
QString refusal(const EncoderOption& option);
// The same for one filter of a video filter chain ("fps=30", "scale=320:240").
QString filterRefusal(const QByteArray& filter);

} // namespace OptionBounds
