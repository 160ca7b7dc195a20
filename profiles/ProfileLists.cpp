// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/ProfileLists.h"

using namespace ProfileCatalogue;

namespace
{

// A list the output type fills by itself: refilled, or kept with selected chosen in it
// (-1: left alone). A list the device format fills waits for it.
ListChange byFill(ListFill fill, const QStringList& entries, int selected)
{
    switch (fill) {
    case ListFill::Replace:
        return {true, entries, selected};
    // The entries are dropped on purpose: with refill false the receiver goes by the selection
    // alone.
    case ListFill::Keep:
        return {false, {}, selected};
    case ListFill::ByDeviceFormat:
        break;
    }
    // The default change neither refills nor selects, so the list stays untouched until
    // videoFormatChange supplies its entries.
    return {};
}

} // namespace

// Copies the profile into changes that can be applied to the lists. Formats and channels are
// refilled for every type, while sizes and bitrates depend on the fill rule of the profile.
std::optional<OutputTypeChange> outputTypeChange(int outputType)
{
    const OutputTypeProfile* profile = outputTypeProfile(outputType);
    if (!profile)
        return std::nullopt;
    OutputTypeChange change;
    change.formats = {true, profile->videoFormats, profile->videoFormatDefault};
    change.channels = {true, profile->channels, profile->channelDefault};
    change.sizes = byFill(profile->frameSizeFill, profile->frameSizes, profile->frameSizeDefault);
    // The entries are made even if the profile keeps its list or leaves it to the device format;
    // byFill then ignores them.
    change.bitrates =
        byFill(profile->bitrateFill, bitrateEntries(profile->bitrates), profile->bitrateDefault);
    change.widthText = profile->widthText;
    change.heightText = profile->heightText;
    // The bitrate rule stands for the frame sizes as well, which holds because the MP4 profile
    // sets both to ByDeviceFormat. videoFormatChange makes the same test, and the two must agree.
    change.videoFormatFills = profile->bitrateFill == ListFill::ByDeviceFormat;
    return change;
}

std::optional<VideoFormatChange> videoFormatChange(int outputType, int videoFormat)
{
    const OutputTypeProfile* profile = outputTypeProfile(outputType);
    if (!profile || profile->bitrateFill != ListFill::ByDeviceFormat)
        return std::nullopt;
    const Mp4DeviceFormat* format = mp4DeviceFormat(videoFormat);
    if (!format)
        return std::nullopt;
    VideoFormatChange change;
    change.sizes = {true, format->frameSizes, format->frameSizeDefault};
    change.bitrates = {true, bitrateEntries(format->bitrates), format->bitrateDefault};
    change.widthText = format->widthText;
    change.heightText = format->heightText;
    return change;
}

// Plays through both choices in order: the output type sets everything first, then an MP4 device
// format replaces sizes, bitrates and edit texts. A format outside the catalogue gives nothing for
// MP4, but is not rejected for the other types.
std::optional<ProfileLists> profileLists(int outputType, int videoFormat)
{
    const std::optional<OutputTypeChange> type = outputTypeChange(outputType);
    if (!type)
        return std::nullopt;
    ProfileLists lists;
    lists.formats = type->formats.entries;
    lists.formatDefault = type->formats.selected;
    lists.channels = type->channels.entries;
    lists.channelDefault = type->channels.selected;
    lists.widthText = type->widthText;
    lists.heightText = type->heightText;
    lists.sizeKind = frameSizeKind(outputType, videoFormat);
    // A frame size list the output type keeps is one it does not use.
    if (type->sizes.refill) {
        lists.sizes = type->sizes.entries;
        lists.sizeDefault = type->sizes.selected;
    }
    // Three cases: the type has its own bitrates, it keeps those already there, or it leaves them
    // to the device format handled below.
    if (type->bitrates.refill) {
        lists.bitrates = type->bitrates.entries;
        lists.bitrateDefault = type->bitrates.selected;
    } else if (!type->videoFormatFills) {
        // Rebuilds what the window holds after start-up. The start type is MP4 with format 0, so
        // the kept entries are the iPod MPEG4 ones and 3GP's default 2 selects 512 kbit/s.
        const std::optional<OutputTypeChange> start = outputTypeChange(kStartOutputType);
        // The recursion ends after one level, because MP4 fills by device format and does not
        // enter this branch. The unchecked dereferences rely on kStartOutputType and its default
        // format being in the catalogue, so a new start type must meet both conditions.
        lists.bitrates = profileLists(kStartOutputType, start->formats.selected)->bitrates;
        lists.bitrateDefault = type->bitrates.selected;
        lists.bitratesKept = true;
    }
    // Has to come last, so that the device format's values win over those copied from the output
    // type above.
    if (type->videoFormatFills) {
        const std::optional<VideoFormatChange> format = videoFormatChange(outputType, videoFormat);
        if (!format)
            return std::nullopt;
        lists.sizes = format->sizes.entries;
        lists.sizeDefault = format->sizes.selected;
        lists.bitrates = format->bitrates.entries;
        lists.bitrateDefault = format->bitrates.selected;
        lists.widthText = format->widthText;
        lists.heightText = format->heightText;
    }
    return lists;
}
