// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The fixed catalogue of output profiles: what each output type and each MP4 device
// format puts into the option lists, and how the frame size list is read back. The
// window's lists are filled from these tables only.
namespace ProfileCatalogue
{

// Indices of the output type list.
enum OutputType { Avi = 0, Mpeg = 1, Wmv = 2, Mp3 = 3, Mp4 = 4, ThreeGp = 5 };

// The entries of the output type list, in index order.
const QStringList& outputTypeNames();

// Indices of the video format list for MP4.
enum Mp4Format {
    IpodMpeg4 = 0,
    IpodH264 = 1,
    IphoneMpeg4 = 2,
    IphoneH264 = 3,
    PspAvc = 4,
    PspMp4 = 5,
    GeneralMp4 = 6,
};

// Indices of the video format list for 3GP.
enum ThreeGpFormat { Gpp3Mpeg4 = 0, Gpp3H263 = 1, Gpp2Mpeg4 = 2, Gpp2H263 = 3 };

// The first entries of a frame size list that offers "Custom..." (and "Original").
enum SizeChoice { CustomSize = 0, OriginalSize = 1 };

enum class BitrateList {
    GeneralVideo,
    MpegVideo,
    Mp3Audio,
    IpodMpeg4, // also iPhone (MPEG4)
    IpodH264,
    IphoneH264,
    PspAvc,
    PspMp4, // also General MP4 Video
};

// The entries of a bitrate list, "<n> kbits/s", smallest first.
QStringList bitrateEntries(BitrateList list);

// What choosing an output type does to a list.
enum class ListFill {
    Replace,        // cleared and filled with the profile's entries
    Keep,           // entries left as they are
    ByDeviceFormat, // filled from the selected MP4 device format
};

// How a frame size choice reaches the width and height edits.
enum class FrameSizeKind {
    None,             // the choice does nothing
    CustomOrOriginal, // "Custom..." unlocks the edits, "Original" locks them
    Sizes,            // every entry is a size written into the locked edits
    CustomThenSizes,  // "Custom..." first, then sizes
    ByDeviceFormat,   // as the selected MP4 device format says
};

struct OutputTypeProfile {
    QStringList videoFormats;
    int videoFormatDefault;
    bool videoFormatEnabled;
    bool showVideoFormat;
    QStringList channels;
    int channelDefault;
    ListFill frameSizeFill;
    QStringList frameSizes; // with Replace
    int frameSizeDefault;   // with Replace; with Keep, the index selected in the kept entries
    bool frameSizeEnabled;
    FrameSizeKind frameSizeKind;
    ListFill bitrateFill;
    BitrateList bitrates; // with Replace
    int bitrateDefault;   // with Replace; with Keep, the index selected in the kept entries
    QString qualityLabel; // null: the label keeps its text
    QString widthText;
    QString heightText;
};

struct Mp4DeviceFormat {
    QString name;
    BitrateList bitrates;
    int bitrateDefault;
    QStringList frameSizes;
    int frameSizeDefault;
    FrameSizeKind frameSizeKind;
    QString widthText; // the default entry's size
    QString heightText;
};

// nullptr outside 0..5.
const OutputTypeProfile* outputTypeProfile(int outputType);

// nullptr outside 0..6.
const Mp4DeviceFormat* mp4DeviceFormat(int videoFormat);

// The frame size kind in force for an output type and video format.
FrameSizeKind frameSizeKind(int outputType, int videoFormat);

// The extension of an output file, with its dot: the output type's own, ".3g2" for the
// 3GPP2 formats. Empty for an unknown type.
QString outputExtension(int outputType, int videoFormat);

struct SizeTexts {
    QString width;
    QString height;
};

// The width and height written in a frame size entry: "320x240 (Recommended)" gives
// "320" and "240". Text after a blank is a remark; without an "x" the width is empty and
// the height is the whole text.
SizeTexts sizeTextsOfEntry(const QString& entry);

} // namespace ProfileCatalogue
