// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PortableDevice.h"

#include <cmath>

namespace PortableDevice
{
namespace
{

// Below this a divided rate would look jerky; 23.98 (film on NTSC) still counts.
constexpr double kSlowestDividedRate = 23.9;

} // namespace

bool isDeviceCommand(const EncoderCommand& command)
{
    const EncoderOptions& out = command.outputOptions;
    if (out.valueOf({"-f"}) != "mp4" || out.has("-vn"))
        return false;
    return out.valueOf({"-vcodec", "-c:v", "-codec:v"}) == "libx264" ||
           !out.valueOf({"-s"}).isEmpty();
}

QByteArray h264ProfileFor(const QByteArray& coder)
{
    if (coder == "0" || coder == "cavlc" || coder == "vlc")
        return "baseline";
    if (coder == "1" || coder == "cabac" || coder == "ac")
        return "main";
    return {};
}

QByteArray playableFrameRate(double rate)
{
    if (rate <= kMaxFrameRate + 1e-6)
        return {};
    const double divided = rate / std::ceil(rate / kMaxFrameRate - 1e-9);
    return frameRateText(divided >= kSlowestDividedRate ? divided : kMaxFrameRate);
}

QByteArray frameRateText(double rate)
{
    const double ntsc = rate * 1.001;
    if (std::fabs(ntsc - std::round(ntsc)) < 0.005 && std::fabs(rate - std::round(rate)) > 0.005)
        return QByteArray::number(qint64(std::round(ntsc)) * 1000) + "/1001";
    return QByteArray::number(rate, 'g', 6);
}

} // namespace PortableDevice
