#include "engine/PortableDevice.h"

#include <cmath>

namespace PortableDevice
{
namespace
{

// Below this a divided rate would look jerky; 23.98 (film on NTSC) still counts.
constexpr double kSlowestDividedRate = 23.9;

QByteArray valueOf(const QList<QByteArray>& args, const QByteArray& option)
{
    const qsizetype at = args.lastIndexOf(option);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QByteArray();
}

} // namespace

bool isDeviceCommand(const QList<QByteArray>& arguments)
{
    if (valueOf(arguments, "-f") != "mp4" || arguments.contains("-vn"))
        return false;
    return valueOf(arguments, "-vcodec") == "libx264" || !valueOf(arguments, "-s").isEmpty();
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
