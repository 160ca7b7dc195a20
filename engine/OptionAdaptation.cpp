#include "engine/OptionAdaptation.h"

#include "engine/PortableDevice.h"

#include <cmath>

namespace OptionAdaptation
{
namespace
{

const QList<QByteArray> kVideoCodecOptions{"-vcodec", "-c:v", "-codec:v"};
const QList<QByteArray> kAudioCodecOptions{"-acodec", "-c:a", "-codec:a"};

// Codecs that take only even frame sizes.
const QSet<QByteArray> kEvenSizeCodecs{"libx264", "libxvid",    "wmv1",
                                       "wmv2",    "mpeg1video", "mpeg2video"};

const QByteArray kEvenScale = "scale=trunc(iw/2)*2:trunc(ih/2)*2";

// Index of the value of the last occurrence of any of the options, or -1.
qsizetype lastValueOf(const QList<QByteArray>& args, const QList<QByteArray>& options)
{
    for (qsizetype i = args.size() - 2; i >= 0; --i) {
        if (options.contains(args.at(i)))
            return i + 1;
    }
    return -1;
}

bool isNumber(const QByteArray& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && v >= 0;
}

QString text(const QByteArray& bytes)
{
    return QString::fromUtf8(bytes);
}

// Moves "-ss S" of a trim that follows the input ("-i IN -ss S -t D") before "-i", so the
// encoder seeks instead of decoding everything before the start; "-t D" stays an output
// option, so the output keeps its length.
void seekOnInput(Adapted* a)
{
    QList<QByteArray>& args = a->arguments;
    const qsizetype in = args.indexOf("-i");
    if (in < 0 || in + 5 >= args.size())
        return;
    if (args.at(in + 2) != "-ss" || args.at(in + 4) != "-t" || !isNumber(args.at(in + 3)) ||
        !isNumber(args.at(in + 5)))
        return;
    a->trim = Trim{args.at(in + 3).toDouble(), args.at(in + 5).toDouble()};
    const QByteArray start = args.at(in + 3);
    args.remove(in + 2, 2);
    // A start of 0 needs no seek, and seeking to 0 loses frames of some FLV files.
    if (a->trim->start == 0) {
        a->changes << QStringLiteral("trim: -ss %1 dropped").arg(text(start));
        return;
    }
    args.insert(in, start);
    args.insert(in, "-ss");
    a->changes << QStringLiteral("trim: -ss %1 moved before -i").arg(text(start));
}

void replaceCodecs(Adapted* a, const QSet<QByteArray>& encoders)
{
    QList<QByteArray>& args = a->arguments;
    for (qsizetype i = 0; i + 1 < args.size(); ++i) {
        const QByteArray& option = args.at(i);
        const QByteArray codec = args.at(i + 1);
        QByteArray replacement;
        if (kAudioCodecOptions.contains(option)) {
            if (codec == "libfaac")
                replacement = "aac";
            else if (codec == "libamr_nb")
                replacement = encoders.contains("libopencore_amrnb") ? "libopencore_amrnb" : "aac";
        } else if (kVideoCodecOptions.contains(option)) {
            if (codec == "libxvid" && !encoders.contains("libxvid")) {
                replacement = "mpeg4";
                args.insert(i + 2, "-vtag");
                args.insert(i + 3, "xvid");
            }
        }
        if (replacement.isEmpty())
            continue;
        args[i + 1] = replacement;
        a->changes
            << QStringLiteral("%1 %2 -> %3").arg(text(option), text(codec), text(replacement));
    }
}

QByteArray fitFilter(const PictureFit& fit, const FrameSize& frame)
{
    // The picture's pixels are square once it is fitted; a sample aspect left from the
    // source would stretch it again on players that heed it.
    return QByteArray("scale=") + QByteArray::number(fit.picture.width) + ':' +
           QByteArray::number(fit.picture.height) + ",pad=" + QByteArray::number(frame.width) +
           ':' + QByteArray::number(frame.height) + ':' + QByteArray::number(fit.x) + ':' +
           QByteArray::number(fit.y) + ",setsar=1";
}

// How the source's picture is shown: its width stretched by its sample aspect.
std::optional<double> displayAspect(const SourceFacts& source)
{
    if (!source.size || source.sampleAspect <= 0)
        return std::nullopt;
    return source.size->width * source.sampleAspect / source.size->height;
}

// Adds a video filter before the output, after any filter the command already has.
void addVideoFilter(Adapted* a, const QByteArray& filter)
{
    QList<QByteArray>& args = a->arguments;
    const qsizetype existing = lastValueOf(args, {"-vf", "-filter:v"});
    if (existing >= 0) {
        args[existing] += ',' + filter;
    } else {
        args.insert(args.size() - 1, filter);
        args.insert(args.size() - 2, "-vf");
    }
    a->changes << QStringLiteral("video filter %1 added").arg(text(filter));
}

// A chosen frame size is a frame for the picture, not a new shape for it: the picture is
// scaled to fit with its shape kept and the rest is padded black. The frame is the chosen size,
// made even, or the nearest H.263 size, for codecs that take only those.
void fitFrameSize(Adapted* a, const SourceFacts& source)
{
    QList<QByteArray>& args = a->arguments;
    if (args.size() < 2 || args.contains("-vn"))
        return;
    const qsizetype codecAt = lastValueOf(args, kVideoCodecOptions);
    const QByteArray codec = codecAt >= 0 ? args.at(codecAt) : QByteArray();
    const qsizetype tagAt = lastValueOf(args, {"-vtag"});
    const bool xvidStandIn = codec == "mpeg4" && tagAt >= 0 && args.at(tagAt) == "xvid";
    const bool evenOnly = kEvenSizeCodecs.contains(codec) || xvidStandIn;
    const bool h263 = codec == "h263";
    const qsizetype sizeAt = lastValueOf(args, {"-s"});
    const std::optional<FrameSize> wanted =
        sizeAt >= 0 ? parseFrameSize(args.at(sizeAt)) : std::nullopt;

    if (!wanted && !h263) {
        // The source's own size: the filter passes even sizes through untouched.
        if (evenOnly && sizeAt < 0)
            addVideoFilter(a, kEvenScale);
        return;
    }
    std::optional<double> aspect = displayAspect(source);
    if (!aspect) {
        a->needsSource = true;
        if (!wanted)
            return;
        // Without the source, the chosen size is taken for the picture's shape.
        aspect = double(wanted->width) / wanted->height;
    }
    // Without "-s" (H.263 only) the frame is chosen for the source's own size.
    const FrameSize chosen = wanted ? *wanted : *source.size;
    const FrameSize frame = h263 ? nearestH263Size(chosen) : evenOnly ? evenSize(chosen) : chosen;
    const PictureFit fit = fitPicture(*aspect, frame);
    if (fit.fills(frame)) {
        if (frame == chosen)
            return;
        if (sizeAt >= 0) {
            a->changes << QStringLiteral("-s %1 -> %2")
                              .arg(text(args.at(sizeAt)), text(formatFrameSize(frame)));
            args[sizeAt] = formatFrameSize(frame);
        } else {
            args.insert(args.size() - 1, "-s");
            args.insert(args.size() - 1, formatFrameSize(frame));
            a->changes << QStringLiteral("-s %1 added").arg(text(formatFrameSize(frame)));
        }
        return;
    }
    if (sizeAt >= 0) {
        a->changes << QStringLiteral("-s %1 removed").arg(text(args.at(sizeAt)));
        args.remove(sizeAt - 1, 2);
    }
    addVideoFilter(a, fitFilter(fit, frame));
}

// The designed H.264 device options (a level and an entropy coder) were written for an
// encoder whose defaults matched the profile they imply; the profile now has to be named.
// Both profiles are 4:2:0 only, and the encoder would keep a screen-video source's 4:4:4.
void nameH264Profile(Adapted* a)
{
    QList<QByteArray>& args = a->arguments;
    const qsizetype codecAt = lastValueOf(args, kVideoCodecOptions);
    const qsizetype coderAt = lastValueOf(args, {"-coder"});
    if (codecAt < 0 || args.at(codecAt) != "libx264" || coderAt < 0 || args.contains("-vn") ||
        lastValueOf(args, {"-profile:v", "-profile", "-vprofile"}) >= 0)
        return;
    const QByteArray profile = PortableDevice::h264ProfileFor(args.at(coderAt));
    if (profile.isEmpty())
        return;
    QList<QByteArray> added{"-profile:v", profile};
    if (lastValueOf(args, {"-pix_fmt"}) < 0)
        added << "-pix_fmt"
              << "yuv420p";
    for (qsizetype i = 0; i < added.size(); ++i)
        args.insert(coderAt + 1 + i, added.at(i));
    a->changes
        << QStringLiteral("-coder %1: %2 added").arg(text(args.at(coderAt)), text(added.join(' ')));
}

// Portable devices play at most 30 fps; a faster source is slowed by the fps filter, which
// keeps the output's length exact (a "-r" on the output adds frames at the end).
void capDeviceFrameRate(Adapted* a, std::optional<double> sourceRate)
{
    const QList<QByteArray>& args = a->arguments;
    // A designed "-r" (the PSP sizes at 29.97) already fixes the rate.
    if (!PortableDevice::isDeviceCommand(args) || lastValueOf(args, {"-r"}) >= 0)
        return;
    if (!sourceRate) {
        a->needsSource = true;
        return;
    }
    const QByteArray playable = PortableDevice::playableFrameRate(*sourceRate);
    if (playable.isEmpty())
        return;
    a->changes << QStringLiteral("frame rate %1 -> %2").arg(*sourceRate).arg(text(playable));
    addVideoFilter(a, "fps=" + playable);
}

// MPEG-1 takes only its standard frame rates.
void fitFrameRate(Adapted* a, std::optional<double> sourceRate)
{
    QList<QByteArray>& args = a->arguments;
    const qsizetype codecAt = lastValueOf(args, kVideoCodecOptions);
    if (codecAt < 0 || args.at(codecAt) != "mpeg1video" || args.contains("-vn"))
        return;
    const qsizetype rateAt = lastValueOf(args, {"-r"});
    std::optional<double> rate = sourceRate;
    if (rateAt >= 0) {
        bool ok = false;
        rate = args.at(rateAt).toDouble(&ok);
        if (!ok)
            return;
    }
    if (!rate) {
        a->needsSource = true;
        return;
    }
    const QByteArray standard = mpeg1FrameRate(*rate);
    if (standard.isEmpty())
        return;
    a->changes << QStringLiteral("frame rate %1 -> %2").arg(*rate).arg(text(standard));
    if (rateAt >= 0) {
        args[rateAt] = standard;
    } else {
        args.insert(args.size() - 1, "-r");
        args.insert(args.size() - 1, standard);
    }
}

} // namespace

bool PictureFit::fills(const FrameSize& frame) const
{
    return picture.width >= frame.width * (1 - kShapeTolerance) &&
           picture.height >= frame.height * (1 - kShapeTolerance);
}

PictureFit fitPicture(double displayAspect, const FrameSize& frame)
{
    PictureFit fit;
    fit.picture = frame;
    if (displayAspect * frame.height >= frame.width)
        fit.picture.height =
            evenSize({frame.width, qMax(2, int(std::lround(frame.width / displayAspect)))}).height;
    else
        fit.picture.width =
            evenSize({qMax(2, int(std::lround(frame.height * displayAspect))), frame.height}).width;
    fit.picture.width = qMin(qMax(fit.picture.width, 2), frame.width);
    fit.picture.height = qMin(qMax(fit.picture.height, 2), frame.height);
    fit.x = ((frame.width - fit.picture.width) / 2) & ~1;
    fit.y = ((frame.height - fit.picture.height) / 2) & ~1;
    return fit;
}

QByteArray mpeg1FrameRate(double rate)
{
    static const struct {
        double value;
        const char* text;
    } kRates[] = {{24000.0 / 1001, "24000/1001"}, {24, "24"}, {25, "25"},
                  {30000.0 / 1001, "30000/1001"}, {30, "30"}, {50, "50"},
                  {60000.0 / 1001, "60000/1001"}, {60, "60"}};
    if (rate <= 0)
        return kRates[2].text;
    const char* nearest = kRates[0].text;
    double best = -1;
    for (const auto& r : kRates) {
        // The encoder log shows rates to two decimals (23.98 for 24000/1001).
        if (std::fabs(rate - r.value) < 0.006)
            return {};
        const double distance = std::fabs(std::log(rate / r.value));
        if (best < 0 || distance < best) {
            best = distance;
            nearest = r.text;
        }
    }
    return nearest;
}

bool needsEncoderList(const QList<QByteArray>& arguments)
{
    return arguments.contains("libxvid") || arguments.contains("libamr_nb");
}

FrameSize nearestH263Size(const FrameSize& wanted)
{
    const double area = double(wanted.width) * wanted.height;
    FrameSize best = kH263Sizes[0];
    double bestDistance = -1;
    for (const FrameSize& size : kH263Sizes) {
        const double distance = std::fabs(std::log(double(size.width) * size.height / area));
        if (bestDistance < 0 || distance < bestDistance - 1e-9) {
            best = size;
            bestDistance = distance;
        }
    }
    return best;
}

FrameSize evenSize(const FrameSize& wanted)
{
    const int width = qMax(2, wanted.width & ~1);
    // The height that keeps the aspect at the even width, to the nearest even number
    // (a tie goes down).
    const double height = double(width) * wanted.height / wanted.width;
    const int evenHeight = 2 * int(std::ceil(height / 2 - 0.5));
    return {width, qMax(2, evenHeight)};
}

Adapted adapt(const QList<QByteArray>& arguments, const QSet<QByteArray>& encoders,
              const SourceFacts& source)
{
    Adapted a;
    a.arguments = arguments;
    seekOnInput(&a);
    replaceCodecs(&a, encoders);
    nameH264Profile(&a);
    // Before the size is fitted: fewer frames to scale, and the device is known by its "-s".
    capDeviceFrameRate(&a, source.frameRate);
    fitFrameSize(&a, source);
    fitFrameRate(&a, source.frameRate);
    return a;
}

} // namespace OptionAdaptation
