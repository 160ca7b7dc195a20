// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/ProfileCatalogue.h"

#include <QList>
#include <array>

namespace ProfileCatalogue
{

namespace
{

// The enumerator's value is the index, so the lists must stand in the order of BitrateList, and a
// new enumerator needs a list at the same place. The table is built on the first call and lives
// until the program ends, so the returned reference stays valid.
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
    // at() checks the range and throws for a value that has no list.
    return lists.at(size_t(list));
}

// One row for each Mp4Format value, in that order, as the video format index is used directly on
// this table. Defaults are indices, too: the first row's 6 selects 1024 in its bitrate list and
// its 3 selects "320x240 (Recommended)". The width and height texts repeat the size of the default
// entry, so they must change along with it. For the PSP formats, reordering the frame sizes also
// requires reordering the presets in the MP4 command builder.
const std::array<Mp4DeviceFormat, 7>& mp4DeviceFormats()
{
    using B = BitrateList;
    using K = FrameSizeKind;
    // clang-format off
    static const std::array<Mp4DeviceFormat, 7> formats = {{
        // name, bitrates, default;  frame sizes, default, kind;  width, height of the default
        {"iPod (MPEG4)", B::IpodMpeg4, 6,
         {"640x352", "576x400", "480x320", "320x240 (Recommended)", "320x192", "288x256"}, 3,
         K::Sizes,  "320", "240"},
        {"iPod (H.264)", B::IpodH264, 3,
         {"368x208", "320x240 (Recommended)", "320x192", "288x256", "272x272"}, 1,
         K::Sizes,  "320", "240"},
        {"iPhone (MPEG4)", B::IpodMpeg4, 6,
         {"640x480", "480x320 (Recommended)", "320x240"}, 1,
         K::Sizes,  "480", "320"},
        {"iPhone (H.264)", B::IphoneH264, 5,
         {"640x480", "480x320 (Recommended)", "320x240"}, 1,
         K::Sizes,  "480", "320"},
        {"PSP (MP4-AVC)", B::PspAvc, 6,
         {"720x480 (firmware 3.3+)", "480x272 (firmware 3.3+)", "368x208 (firmware 2.0+)",
          "320x240 (firmware 2.0+)", "160x112 (firmware 2.0+)"}, 1,
         K::Sizes,  "480", "272"},
        {"PSP (MP4)", B::PspMp4, 7,
         {"320x240 (firmware 1.0+)", "160x112 (firmware 1.0+)"}, 0,
         K::Sizes,  "320", "240"},
        {"General MP4 Video", B::PspMp4, 7,
         {"Custom...", "Original"}, 1,
         K::CustomOrOriginal,  "320", "240"},
    }};
    // clang-format on
    return formats;
}

// Takes the names from the device table itself, so the MP4 format list has the same order as the
// rows that mp4DeviceFormat looks up.
QStringList mp4DeviceFormatNames()
{
    QStringList names;
    for (const Mp4DeviceFormat& format : mp4DeviceFormats())
        names.append(format.name);
    return names;
}

// One profile for each OutputType value, in that order. The default numbers are indices into the
// lists beside them: 5 in the general video list is 500 kbit/s, 7 in the MPEG list is 2000, 7 in
// the MP3 list is 128. For 3GP the default 2 applies to whichever bitrate entries were kept, so
// its meaning depends on that list. Its size default 4 is 176x144, which the width and height
// texts repeat.
std::array<OutputTypeProfile, 6> makeOutputTypeProfiles()
{
    const QStringList monoStereo = {"Mono", "Stereo"};
    const QStringList customOriginal = {"Custom...", "Original"};
    const QStringList threeGpSizes = {
        "Custom...", "128x96",  "160x120", "176x120", "176x144 (Recommended)",
        "192x144",   "240x180", "320x200", "320x240", "352x240",
        "352x288",   "720x480", "720x576"};
    const QString video = "Video Bitrate:";
    const QString audio = "Audio Bitrate:";
    const QString keep; // the label keeps its text
    using F = ListFill;
    using K = FrameSizeKind;
    using B = BitrateList;
    // clang-format off
    return {{
        // video formats, default, enabled, shown;  channels, default;
        // frame sizes: fill, entries, default, enabled, kind;  bitrates: fill, list, default;
        // label;  width, height
        {{"MPEG4-AVI"}, 0, false, false,  monoStereo, 1,
         F::Replace, customOriginal, 1, true, K::CustomOrOriginal,  F::Replace, B::GeneralVideo, 5,
         video,  "320", "240"},
        {{"MPEG1", "MPEG2"}, 0, true, false,  monoStereo, 1,
         F::Replace, customOriginal, 1, true, K::CustomOrOriginal,  F::Replace, B::MpegVideo, 7,
         video,  "320", "240"},
        {{"Windows Media 7", "Windows Media 8"}, 1, true, false,  monoStereo, 1,
         F::Replace, customOriginal, 1, true, K::CustomOrOriginal,  F::Replace, B::GeneralVideo, 5,
         video,  "320", "240"},
        // MP3: the frame size list is only locked
        {{"Lame-MP3"}, 0, false, false,  monoStereo, 1,
         F::Keep, {}, -1, false, K::None,  F::Replace, B::Mp3Audio, 7,
         audio,  "320", "240"},
        // MP4: the device format fills the frame sizes and the bitrates
        {mp4DeviceFormatNames(), 0, true, true,  monoStereo, 1,
         F::ByDeviceFormat, {}, -1, true, K::ByDeviceFormat,  F::ByDeviceFormat, B::PspMp4, -1,
         video,  "320", "240"},
        // 3GP: no bitrate list of its own; the entries of the type before stay
        {{"3GPP (MPEG4)", "3GPP (H.263)", "3GPP2 (MPEG4)", "3GPP2 (H.263)"}, 0, true, true,
         {"Mono (AMR-NB)", "Stereo (AAC-LC)"}, 0,
         F::Replace, threeGpSizes, 4, true, K::CustomThenSizes,  F::Keep, B::GeneralVideo, 2,
         keep,  "176", "144"},
    }};
    // clang-format on
}

// Building the profiles calls mp4DeviceFormats. Both tables are function-local statics, so each is
// ready when first asked for, and no order of initialization between source files matters.
const std::array<OutputTypeProfile, 6>& outputTypeProfiles()
{
    static const std::array<OutputTypeProfile, 6> profiles = makeOutputTypeProfiles();
    return profiles;
}

} // namespace

// The position in this list is the output type used everywhere else, so it must match OutputType
// and the rows of makeOutputTypeProfiles.
const QStringList& outputTypeNames()
{
    static const QStringList names{"AVI",
                                   "MPEG (MPEG1 or MPEG2)",
                                   "WMV",
                                   "MP3 (Audio Only)",
                                   "MP4 (iPod, iPhone, PSP, MP4 Player...)",
                                   "3GP (Mobile Phones)"};
    return names;
}

// The number has to come first in the text: the command builders get the bitrate back from the
// entry by reading its leading digits.
QStringList bitrateEntries(BitrateList list)
{
    QStringList entries;
    for (int kbits : bitrateKbits(list))
        entries.append(QString::number(kbits) + " kbits/s");
    return entries;
}

// The pointer refers to the static table, so the caller must not delete it.
const OutputTypeProfile* outputTypeProfile(int outputType)
{
    const auto& profiles = outputTypeProfiles();
    // Tested while still signed: cast to size_t, a -1 would become a huge index.
    if (outputType < 0 || outputType >= int(profiles.size()))
        return nullptr;
    return &profiles[size_t(outputType)];
}

// Follows the same rules as outputTypeProfile. The index is only meaningful while MP4 is the
// output type, since the other types number their formats differently.
const Mp4DeviceFormat* mp4DeviceFormat(int videoFormat)
{
    const auto& formats = mp4DeviceFormats();
    if (videoFormat < 0 || videoFormat >= int(formats.size()))
        return nullptr;
    return &formats[size_t(videoFormat)];
}

// Resolves ByDeviceFormat, so callers get a kind they can act on directly. Only MP4 leads to the
// device table; for the other types the video format is ignored. An index outside either table
// gives None.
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

// The 3GPP2 formats are handled ahead of the table, which knows one extension for each output
// type.
QString outputExtension(int outputType, int videoFormat)
{
    struct TypeExtension {
        OutputType type;
        const char* extension;
    };
    static constexpr std::array<TypeExtension, 6> kExtensions{{
        {Avi, ".avi"},
        {Mpeg, ".mpg"},
        {Wmv, ".wmv"},
        {Mp3, ".mp3"},
        {Mp4, ".mp4"},
        {ThreeGp, ".3gp"},
    }};
    // The type must be tested together with the format, because the same numbers mean other things
    // elsewhere: 2 is also the iPhone MPEG4 format of the MP4 list.
    if (outputType == ThreeGp && (videoFormat == Gpp2Mpeg4 || videoFormat == Gpp2H263))
        return QStringLiteral(".3g2");
    for (const TypeExtension& entry : kExtensions) {
        if (entry.type == outputType)
            return QString::fromLatin1(entry.extension);
    }
    return QString();
}

// Cuts the remark first, then splits at the "x": "720x480 (firmware 3.3+)" becomes "720x480", then
// "720" and "480". The parts are not checked for being numbers, so "Custom..." comes back as the
// height with a null width.
SizeTexts sizeTextsOfEntry(const QString& entry)
{
    QString size = entry;
    const qsizetype blank = size.indexOf(u' ');
    // A blank at position 0 is not taken as the start of a remark, so such an entry is not cut
    // down to nothing.
    if (blank > 0)
        size.truncate(blank);
    // Searched only after the remark is gone, so an "x" inside the remark cannot be mistaken for
    // the separator.
    const qsizetype x = size.indexOf(u'x');
    if (x < 0)
        return {QString(), size};
    return {size.left(x), size.mid(x + 1)};
}

} // namespace ProfileCatalogue
