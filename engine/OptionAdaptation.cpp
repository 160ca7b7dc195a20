#include "engine/OptionAdaptation.h"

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

QByteArray fitIntoH263(const FrameSize& picture, const FrameSize& frame)
{
    // Scale the picture to fit the frame with its aspect kept, then pad to the frame.
    FrameSize fit = frame;
    if (qint64(picture.width) * frame.height >= qint64(frame.width) * picture.height)
        fit.height =
            evenSize({frame.width,
                      int(std::lround(double(frame.width) * picture.height / picture.width))})
                .height;
    else
        fit.width =
            evenSize({int(std::lround(double(frame.height) * picture.width / picture.height)),
                      frame.height})
                .width;
    fit.width = qMin(qMax(fit.width, 2), frame.width);
    fit.height = qMin(qMax(fit.height, 2), frame.height);
    const int x = ((frame.width - fit.width) / 2) & ~1;
    const int y = ((frame.height - fit.height) / 2) & ~1;
    return QByteArray("scale=") + QByteArray::number(fit.width) + ':' +
           QByteArray::number(fit.height) + ",pad=" + QByteArray::number(frame.width) + ':' +
           QByteArray::number(frame.height) + ':' + QByteArray::number(x) + ':' +
           QByteArray::number(y);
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

void fitFrameSize(Adapted* a, std::optional<FrameSize> sourceSize)
{
    QList<QByteArray>& args = a->arguments;
    if (args.size() < 2 || args.contains("-vn"))
        return;
    const qsizetype codecAt = lastValueOf(args, kVideoCodecOptions);
    if (codecAt < 0)
        return;
    const QByteArray codec = args.at(codecAt);
    const qsizetype tagAt = lastValueOf(args, {"-vtag"});
    const bool xvidStandIn = codec == "mpeg4" && tagAt >= 0 && args.at(tagAt) == "xvid";
    const qsizetype sizeAt = lastValueOf(args, {"-s"});
    const std::optional<FrameSize> wanted =
        sizeAt >= 0 ? parseFrameSize(args.at(sizeAt)) : std::nullopt;

    if (codec == "h263") {
        const std::optional<FrameSize> picture = wanted ? wanted : sourceSize;
        if (!picture) {
            a->needsSource = true;
            return;
        }
        const FrameSize frame = nearestH263Size(*picture);
        if (frame == *picture)
            return;
        if (sizeAt >= 0) {
            a->changes << QStringLiteral("-s %1 removed").arg(text(args.at(sizeAt)));
            args.remove(sizeAt - 1, 2);
        }
        addVideoFilter(a, fitIntoH263(*picture, frame));
        return;
    }
    if (!kEvenSizeCodecs.contains(codec) && !xvidStandIn)
        return;
    if (wanted) {
        const FrameSize even = evenSize(*wanted);
        if (even == *wanted)
            return;
        a->changes << QStringLiteral("-s %1 -> %2")
                          .arg(text(args.at(sizeAt)), text(formatFrameSize(even)));
        args[sizeAt] = formatFrameSize(even);
    } else if (sizeAt < 0) {
        // The source's own size: the filter passes even sizes through untouched.
        addVideoFilter(a, kEvenScale);
    }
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
    fitFrameSize(&a, source.size);
    fitFrameRate(&a, source.frameRate);
    return a;
}

} // namespace OptionAdaptation
