// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EncoderCommand.h"

#include <QByteArray>

// What the iPod, iPhone and PSP formats need beyond their designed options. The engine sees
// only the command, so a portable device command is known by its output options: an MP4
// container ("-f mp4") with H.264 ("-vcodec libx264", only the device formats use it) or with
// a fixed frame size ("-s"). "General MP4 Video" with its source's size has neither; with a custom
// size its command is the MPEG-4 device command of that size, and is treated alike.
namespace PortableDevice
{

// The fastest frame rate the devices play; at it the iPod's level 1.3 (320x240) and the PSP's
// levels still hold at their sizes, where 60 fps would break them.
inline constexpr double kMaxFrameRate = 30;

bool isDeviceCommand(const EncoderCommand& command);

// The H.264 profile the designed entropy coder stands for: CAVLC ("-coder 0") is the
// Baseline design, CABAC ("-coder 1") the Main one. Empty for any other value.
QByteArray h264ProfileFor(const QByteArray& coder);

// The rate a source of the given rate is brought to, as "-r" or the fps filter writes it;
// empty when the source's rate is playable. A faster source is divided by the smallest whole
// number that brings it to kMaxFrameRate or below, so every n-th frame is kept and motion
// stays even (60 -> 30, 59.94 -> 29.97, 50 -> 25, 120 -> 30); where that would fall below
// film rate (sources of 31 to 47 fps), it becomes kMaxFrameRate.
QByteArray playableFrameRate(double rate);

// A rate as the encoder takes it: NTSC rates as their exact fraction ("30000/1001").
QByteArray frameRateText(double rate);

} // namespace PortableDevice
