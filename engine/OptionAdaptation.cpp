// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OptionAdaptation.h"

#include "contract/NativeName.h"
#include "engine/H264Level.h"
#include "engine/PortableDevice.h"

#include <cmath>
#include <limits>

namespace OptionAdaptation
{
namespace
{

const QList<QByteArray> kVideoCodecOptions{"-vcodec", "-c:v", "-codec:v"};
const QList<QByteArray> kAudioCodecOptions{"-acodec", "-c:a", "-codec:a"};
const QList<QByteArray> kVideoFilterOptions{"-vf", "-filter:v"};

// Codecs that take only even frame sizes.
const QSet<QByteArray> kEvenSizeCodecs{"libx264", "libxvid",    "wmv1",
                                       "wmv2",    "mpeg1video", "mpeg2video"};

const QByteArray kEvenScale = QByteArray("scale=") + kEvenScaleSize;

bool isNumber(const QByteArray& text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && v >= 0;
}

QString text(const QByteArray& bytes)
{
    return NativeName::toText(bytes);
}

EncoderOption option(const QByteArray& name, const QByteArray& value)
{
    return {name, value, true};
}

// The job's trim is written right after the input, "-ss S -t D" in either order. Its "-ss"
// moves to the input's options, so the encoder seeks instead of decoding everything before the
// start; "-t D" stays an output option, so the output keeps its length.
void seekOnInput(Adapted* a)
{
    EncoderOptions& out = a->command.outputOptions;
    const QByteArray inputSeek = a->command.inputOptions.valueOf({"-ss"});
    if (!inputSeek.isEmpty()) {
        // Already seeking on the input: only the trim's length is looked for.
        const QByteArray length = out.valueOf({"-t"});
        if (isNumber(inputSeek) && isNumber(length))
            a->trim = Trim{inputSeek.toDouble(), length.toDouble()};
        return;
    }
    if (out.size() < 2)
        return;
    const qsizetype ss = out.at(0).name == "-ss" ? 0 : out.at(1).name == "-ss" ? 1 : -1;
    if (ss < 0 || out.at(1 - ss).name != "-t" || !isNumber(out.at(ss).value) ||
        !isNumber(out.at(1 - ss).value))
        return;
    const QByteArray start = out.at(ss).value;
    a->trim = Trim{start.toDouble(), out.at(1 - ss).value.toDouble()};
    out.remove(ss);
    // A start of 0 needs no seek, and seeking to 0 loses frames of some FLV files.
    if (a->trim->start == 0) {
        a->changes << QStringLiteral("trim: -ss %1 dropped").arg(text(start));
        return;
    }
    a->command.inputOptions << option("-ss", start);
    a->changes << QStringLiteral("trim: -ss %1 moved before -i").arg(text(start));
}

void replaceCodecs(Adapted* a, const QSet<QByteArray>& encoders)
{
    EncoderOptions& out = a->command.outputOptions;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QByteArray name = out.at(i).name;
        const QByteArray codec = out.at(i).value;
        QByteArray replacement;
        if (kAudioCodecOptions.contains(name)) {
            if (codec == "libfaac")
                replacement = "aac";
            else if (codec == "libamr_nb")
                replacement = encoders.contains("libopencore_amrnb") ? "libopencore_amrnb" : "aac";
        } else if (kVideoCodecOptions.contains(name)) {
            if (codec == "libxvid" && !encoders.contains("libxvid")) {
                replacement = "mpeg4";
                out.insert(i + 1, option("-vtag", "xvid"));
            }
        }
        if (replacement.isEmpty())
            continue;
        out[i].value = replacement;
        a->changes << QStringLiteral("%1 %2 -> %3").arg(text(name), text(codec), text(replacement));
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

// Adds a video filter after any filter the command already has.
void addVideoFilter(Adapted* a, const QByteArray& filter)
{
    EncoderOptions& out = a->command.outputOptions;
    const qsizetype existing = out.lastOf(kVideoFilterOptions);
    if (existing >= 0)
        out[existing].value += ',' + filter;
    else
        out << option("-vf", filter);
    a->changes << QStringLiteral("video filter %1 added").arg(text(filter));
}

// A chosen frame size is a frame for the picture, not a new shape for it: the picture is
// scaled to fit with its shape kept and the rest is padded black. The frame is the chosen size,
// made even, or the nearest H.263 size, for codecs that take only those.
void fitFrameSize(Adapted* a, const SourceFacts& source)
{
    EncoderOptions& out = a->command.outputOptions;
    if (out.has("-vn"))
        return;
    const QByteArray codec = out.valueOf(kVideoCodecOptions);
    const bool xvidStandIn = codec == "mpeg4" && out.valueOf({"-vtag"}) == "xvid";
    const bool evenOnly = kEvenSizeCodecs.contains(codec) || xvidStandIn;
    const bool h263 = codec == "h263";
    const qsizetype sizeAt = out.lastOf({"-s"});
    const std::optional<FrameSize> wanted =
        sizeAt >= 0 ? parseFrameSize(out.at(sizeAt).value) : std::nullopt;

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
                              .arg(text(out.at(sizeAt).value), text(formatFrameSize(frame)));
            out[sizeAt].value = formatFrameSize(frame);
        } else {
            out << option("-s", formatFrameSize(frame));
            a->changes << QStringLiteral("-s %1 added").arg(text(formatFrameSize(frame)));
        }
        return;
    }
    if (sizeAt >= 0) {
        a->changes << QStringLiteral("-s %1 removed").arg(text(out.at(sizeAt).value));
        out.remove(sizeAt);
    }
    addVideoFilter(a, fitFilter(fit, frame));
}

// The designed H.264 device options (a level and an entropy coder) were written for an
// encoder whose defaults matched the profile they imply; the profile now has to be named.
// Both profiles are 4:2:0 only, and the encoder would keep a screen-video source's 4:4:4.
void nameH264Profile(Adapted* a)
{
    EncoderOptions& out = a->command.outputOptions;
    const qsizetype coderAt = out.lastOf({"-coder"});
    if (out.valueOf(kVideoCodecOptions) != "libx264" || coderAt < 0 || out.has("-vn") ||
        out.lastOf({"-profile:v", "-profile", "-vprofile"}) >= 0)
        return;
    const QByteArray profile = PortableDevice::h264ProfileFor(out.at(coderAt).value);
    if (profile.isEmpty())
        return;
    EncoderOptions added{option("-profile:v", profile)};
    if (!out.has("-pix_fmt"))
        added << option("-pix_fmt", "yuv420p");
    for (qsizetype i = 0; i < added.size(); ++i)
        out.insert(coderAt + 1 + i, added.at(i));
    a->changes << QStringLiteral("-coder %1: %2 added")
                      .arg(text(out.at(coderAt).value), text(added.words().join(' ')));
}

// Portable devices play at most 30 fps; a faster source is slowed by the fps filter, which
// keeps the output's length exact (a "-r" on the output adds frames at the end).
void capDeviceFrameRate(Adapted* a, std::optional<double> sourceRate)
{
    // A designed "-r" (the PSP sizes at 29.97) already fixes the rate.
    if (!PortableDevice::isDeviceCommand(a->command) || a->command.outputOptions.has("-r"))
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
    EncoderOptions& out = a->command.outputOptions;
    if (out.valueOf(kVideoCodecOptions) != "mpeg1video" || out.has("-vn"))
        return;
    const qsizetype rateAt = out.lastOf({"-r"});
    std::optional<double> rate = sourceRate;
    if (rateAt >= 0) {
        bool ok = false;
        rate = out.at(rateAt).value.toDouble(&ok);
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
    if (rateAt >= 0)
        out[rateAt].value = standard;
    else
        out << option("-r", standard);
}

// A rate as "-r" or the fps filter writes it: a number or a fraction.
std::optional<double> rateOf(const QByteArray& text)
{
    const QList<QByteArray> parts = text.split('/');
    bool numeratorOk = false;
    bool denominatorOk = true;
    const double numerator = parts.first().toDouble(&numeratorOk);
    const double denominator = parts.size() == 2 ? parts.last().toDouble(&denominatorOk) : 1;
    if (!numeratorOk || !denominatorOk || parts.size() > 2 || denominator <= 0)
        return std::nullopt;
    return numerator / denominator;
}

// The value of a filter of the video filter chain ("fps=30" gives "30"); empty when the chain
// has none.
QByteArray filterValue(const EncoderOptions& out, const QByteArray& name)
{
    for (const QByteArray& filter : out.valueOf(kVideoFilterOptions).split(',')) {
        if (filter.startsWith(name + '='))
            return filter.mid(name.size() + 1);
    }
    return {};
}

// A designed H.264 level below what the output's frame size and rate need is raised to the
// lowest level that takes them, so that a player that heeds the level plays the file.
void raiseH264Level(Adapted* a, const SourceFacts& source)
{
    EncoderOptions& out = a->command.outputOptions;
    const qsizetype levelAt = out.lastOf({"-level"});
    if (levelAt < 0 || out.valueOf(kVideoCodecOptions) != "libx264" || out.has("-vn"))
        return;
    const std::optional<int> designed = H264Level::parse(out.at(levelAt).value);
    if (!designed)
        return;
    // The frame: the chosen size, the frame a fitted picture is padded to, or the source's.
    std::optional<FrameSize> frame = parseFrameSize(out.valueOf({"-s"}));
    if (!frame) {
        const QList<QByteArray> pad = filterValue(out, "pad").split(':');
        if (pad.size() >= 2)
            frame = parseFrameSize(pad.at(0) + 'x' + pad.at(1));
    }
    if (!frame)
        frame = source.size;
    if (!frame)
        return;
    std::optional<double> rate = rateOf(out.valueOf({"-r"}));
    if (!rate)
        rate = rateOf(filterValue(out, "fps"));
    if (!rate)
        rate = source.frameRate;
    const std::optional<int> needed = H264Level::lowestFitting(*designed, *frame, rate.value_or(0));
    if (!needed || *needed == *designed)
        return;
    a->changes << QStringLiteral("-level %1 -> %2 (%3 at %4 fps)")
                      .arg(text(out.at(levelAt).value))
                      .arg(*needed)
                      .arg(text(formatFrameSize(*frame)))
                      .arg(rate ? QString::number(*rate) : QStringLiteral("?"));
    out[levelAt].value = QByteArray::number(*needed);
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

bool needsEncoderList(const EncoderCommand& command)
{
    const EncoderOptions& out = command.outputOptions;
    return out.valueOf(kVideoCodecOptions) == "libxvid" ||
           out.valueOf(kAudioCodecOptions) == "libamr_nb";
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
    // A height past the int range stays the largest even one, never a small one.
    const double halves = std::ceil(height / 2 - 0.5);
    const int evenHeight = halves >= std::numeric_limits<int>::max() / 2
                               ? std::numeric_limits<int>::max() - 1
                               : 2 * int(halves);
    return {width, qMax(2, evenHeight)};
}

Adapted adapt(const EncoderCommand& command, const QSet<QByteArray>& encoders,
              const SourceFacts& source)
{
    Adapted a;
    a.command = command;
    seekOnInput(&a);
    replaceCodecs(&a, encoders);
    nameH264Profile(&a);
    // Before the size is fitted: fewer frames to scale, and the device is known by its "-s".
    capDeviceFrameRate(&a, source.frameRate);
    fitFrameSize(&a, source);
    fitFrameRate(&a, source.frameRate);
    raiseH264Level(&a, source);
    return a;
}

} // namespace OptionAdaptation
