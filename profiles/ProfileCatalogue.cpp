#include "profiles/ProfileCatalogue.h"

#include <QList>
#include <array>

namespace ProfileCatalogue
{

namespace
{

const QList<int>& bitrateKbits(BitrateList list)
{
    static const std::array<QList<int>, 8> lists = {{
        // General video
        {100, 150, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 1150, 1500, 1950, 2250},
        // MPEG video
        {100, 200, 300, 500, 700, 900, 1200, 2000, 2500, 3000, 4000, 5000, 6000, 7000, 8000},
        // MP3 audio
        {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 350, 380},
        // iPod / iPhone MPEG4
        {256, 384, 512, 576, 640, 768, 1024, 1408, 1536, 2048},
        // iPod H.264
        {256, 384, 512, 576, 640, 768},
        // iPhone H.264
        {256, 384, 512, 576, 640, 768, 1024, 1200},
        // PSP AVC
        {192, 256, 384, 512, 576, 640, 768, 1024, 1200},
        // PSP MP4 / General MP4
        {192, 256, 384, 512, 576, 640, 768, 1024, 1200, 1512, 2048},
    }};
    return lists.at(size_t(list));
}

const std::array<Mp4DeviceFormat, 7>& mp4DeviceFormats()
{
    static const std::array<Mp4DeviceFormat, 7> formats = {{
        {QStringLiteral("iPod (MPEG4)"),
         BitrateList::IpodMpeg4,
         6,
         {QStringLiteral("640x352"), QStringLiteral("576x400"), QStringLiteral("480x320"),
          QStringLiteral("320x240 (Recommended)"), QStringLiteral("320x192"),
          QStringLiteral("288x256")},
         3,
         FrameSizeKind::Sizes,
         QStringLiteral("320"),
         QStringLiteral("240")},
        {QStringLiteral("iPod (H.264)"),
         BitrateList::IpodH264,
         3,
         {QStringLiteral("368x208"), QStringLiteral("320x240 (Recommended)"),
          QStringLiteral("320x192"), QStringLiteral("288x256"), QStringLiteral("272x272")},
         1,
         FrameSizeKind::Sizes,
         QStringLiteral("320"),
         QStringLiteral("240")},
        {QStringLiteral("iPhone (MPEG4)"),
         BitrateList::IpodMpeg4,
         6,
         {QStringLiteral("640x480"), QStringLiteral("480x320 (Recommended)"),
          QStringLiteral("320x240")},
         1,
         FrameSizeKind::Sizes,
         QStringLiteral("480"),
         QStringLiteral("320")},
        {QStringLiteral("iPhone (H.264)"),
         BitrateList::IphoneH264,
         5,
         {QStringLiteral("640x480"), QStringLiteral("480x320 (Recommended)"),
          QStringLiteral("320x240")},
         1,
         FrameSizeKind::Sizes,
         QStringLiteral("480"),
         QStringLiteral("320")},
        {QStringLiteral("PSP (MP4-AVC)"),
         BitrateList::PspAvc,
         6,
         {QStringLiteral("720x480 (firmware 3.3+)"), QStringLiteral("480x272 (firmware 3.3+)"),
          QStringLiteral("368x208 (firmware 2.0+)"), QStringLiteral("320x240 (firmware 2.0+)"),
          QStringLiteral("160x112 (firmware 2.0+)")},
         1,
         FrameSizeKind::Sizes,
         QStringLiteral("480"),
         QStringLiteral("272")},
        {QStringLiteral("PSP (MP4)"),
         BitrateList::PspMp4,
         7,
         {QStringLiteral("320x240 (firmware 1.0+)"), QStringLiteral("160x112 (firmware 1.0+)")},
         0,
         FrameSizeKind::Sizes,
         QStringLiteral("320"),
         QStringLiteral("240")},
        {QStringLiteral("General MP4 Video"),
         BitrateList::PspMp4,
         7,
         {QStringLiteral("Custom..."), QStringLiteral("Original")},
         1,
         FrameSizeKind::CustomOrOriginal,
         QStringLiteral("320"),
         QStringLiteral("240")},
    }};
    return formats;
}

QStringList mp4DeviceFormatNames()
{
    QStringList names;
    for (const Mp4DeviceFormat& format : mp4DeviceFormats())
        names.append(format.name);
    return names;
}

std::array<OutputTypeProfile, 6> makeOutputTypeProfiles()
{
    const QStringList monoStereo = {QStringLiteral("Mono"), QStringLiteral("Stereo")};
    const QStringList customOriginal = {QStringLiteral("Custom..."), QStringLiteral("Original")};
    const QString videoBitrate = QStringLiteral("Video Bitrate:");
    const QString w320 = QStringLiteral("320");
    const QString h240 = QStringLiteral("240");
    return {{
        // AVI
        {{QStringLiteral("MPEG4-AVI")},
         0,
         false,
         false,
         monoStereo,
         1,
         ListFill::Replace,
         customOriginal,
         1,
         true,
         FrameSizeKind::CustomOrOriginal,
         ListFill::Replace,
         BitrateList::GeneralVideo,
         5,
         videoBitrate,
         w320,
         h240},
        // MPEG
        {{QStringLiteral("MPEG1"), QStringLiteral("MPEG2")},
         0,
         true,
         false,
         monoStereo,
         1,
         ListFill::Replace,
         customOriginal,
         1,
         true,
         FrameSizeKind::CustomOrOriginal,
         ListFill::Replace,
         BitrateList::MpegVideo,
         7,
         videoBitrate,
         w320,
         h240},
        // WMV
        {{QStringLiteral("Windows Media 7"), QStringLiteral("Windows Media 8")},
         1,
         true,
         false,
         monoStereo,
         1,
         ListFill::Replace,
         customOriginal,
         1,
         true,
         FrameSizeKind::CustomOrOriginal,
         ListFill::Replace,
         BitrateList::GeneralVideo,
         5,
         videoBitrate,
         w320,
         h240},
        // MP3: no frame size
        {{QStringLiteral("Lame-MP3")},
         0,
         false,
         false,
         monoStereo,
         1,
         ListFill::Keep,
         {},
         -1,
         false,
         FrameSizeKind::None,
         ListFill::Replace,
         BitrateList::Mp3Audio,
         7,
         QStringLiteral("Audio Bitrate:"),
         w320,
         h240},
        // MP4: the device format fills bitrates and frame sizes
        {mp4DeviceFormatNames(),
         0,
         true,
         true,
         monoStereo,
         1,
         ListFill::ByDeviceFormat,
         {},
         -1,
         true,
         FrameSizeKind::ByDeviceFormat,
         ListFill::ByDeviceFormat,
         BitrateList::PspMp4,
         -1,
         videoBitrate,
         w320,
         h240},
        // 3GP: there is no 3GP bitrate list, the entries of the type before stay
        {{QStringLiteral("3GPP (MPEG4)"), QStringLiteral("3GPP (H.263)"),
          QStringLiteral("3GPP2 (MPEG4)"), QStringLiteral("3GPP2 (H.263)")},
         0,
         true,
         true,
         {QStringLiteral("Mono (AMR-NB)"), QStringLiteral("Stereo (AAC-LC)")},
         0,
         ListFill::Replace,
         {QStringLiteral("Custom..."), QStringLiteral("128x96"), QStringLiteral("160x120"),
          QStringLiteral("176x120"), QStringLiteral("176x144 (Recommended)"),
          QStringLiteral("192x144"), QStringLiteral("240x180"), QStringLiteral("320x200"),
          QStringLiteral("320x240"), QStringLiteral("352x240"), QStringLiteral("352x288"),
          QStringLiteral("720x480"), QStringLiteral("720x576")},
         4,
         true,
         FrameSizeKind::CustomThenSizes,
         ListFill::Keep,
         BitrateList::GeneralVideo,
         2,
         QString(),
         QStringLiteral("176"),
         QStringLiteral("144")},
    }};
}

const std::array<OutputTypeProfile, 6>& outputTypeProfiles()
{
    static const std::array<OutputTypeProfile, 6> profiles = makeOutputTypeProfiles();
    return profiles;
}

} // namespace

QStringList bitrateEntries(BitrateList list)
{
    QStringList entries;
    for (int kbits : bitrateKbits(list))
        entries.append(QString::number(kbits) + QStringLiteral(" kbits/s"));
    return entries;
}

const OutputTypeProfile* outputTypeProfile(int outputType)
{
    const auto& profiles = outputTypeProfiles();
    if (outputType < 0 || outputType >= int(profiles.size()))
        return nullptr;
    return &profiles[size_t(outputType)];
}

const Mp4DeviceFormat* mp4DeviceFormat(int videoFormat)
{
    const auto& formats = mp4DeviceFormats();
    if (videoFormat < 0 || videoFormat >= int(formats.size()))
        return nullptr;
    return &formats[size_t(videoFormat)];
}

FrameSizeKind frameSizeKind(int outputType, int videoFormat)
{
    const OutputTypeProfile* profile = outputTypeProfile(outputType);
    if (!profile)
        return FrameSizeKind::None;
    if (profile->frameSizeKind != FrameSizeKind::ByDeviceFormat)
        return profile->frameSizeKind;
    const Mp4DeviceFormat* format = mp4DeviceFormat(videoFormat);
    return format ? format->frameSizeKind : FrameSizeKind::None;
}

SizeTexts sizeTextsOfEntry(const QString& entry)
{
    QString size = entry;
    const qsizetype blank = size.indexOf(u' ');
    if (blank > 0)
        size.truncate(blank);
    const qsizetype x = size.indexOf(u'x');
    if (x < 0)
        return {QString(), size};
    return {size.left(x), size.mid(x + 1)};
}

} // namespace ProfileCatalogue
