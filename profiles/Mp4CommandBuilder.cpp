// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/CommandBuilders.h"

#include "profiles/CommandPieces.h"
#include "profiles/ConversionRules.h"
#include "profiles/ConversionSettings.h"
#include "profiles/JobRow.h"
#include "profiles/ProfileCatalogue.h"

namespace
{

// Where an MP4 preset takes its frame size from.
enum class SizeSource {
    Edits,           // the width and height edits
    EditsWhenCustom, // the edits for "Custom...", none for "Original"
    Fixed,           // written in the preset's lead
};

// One MP4 option set. The command is: lead, rate, middle, size, " -acodec libfaac",
// channels, audio tail. Every "%d" of the rate stands for the chosen video bitrate.
struct Mp4Preset {
    // Comes right after the trim option. For a Fixed preset it must contain the -s itself, since
    // no size piece is added later.
    const char* lead;
    // The one text in which "%d" is replaced; a "%d" in any other field would reach the command
    // unchanged.
    const char* rate;
    const char* middle;
    SizeSource size;
    // Must end with a blank: BuildMp4Command puts the output path directly behind it.
    const char* audioTail;
};

// Shared by the iPod and iPhone MPEG4 formats, so a change here affects both.
const Mp4Preset kXvid = {" -f mp4 -vcodec libxvid", " -b %dk",
                         " -bufsize 2500k -maxrate 2500k -g 250 -threads auto", SizeSource::Edits,
                         " -ab 128k "};
// Differs from kXvid only in the size source: with "Original" selected no -s is written.
const Mp4Preset kXvidGeneral = {" -f mp4 -vcodec libxvid", " -b %dk",
                                " -bufsize 2500k -maxrate 2500k -g 250 -threads auto",
                                SizeSource::EditsWhenCustom, " -ab 128k "};
const Mp4Preset kIpodH264 = {" -f mp4 -vcodec libx264 -level 13", " -b %dk -bt %dk",
                             " -bufsize 2000k -maxrate 768k -g 250 -coder 0 -threads auto",
                             SizeSource::Edits, " -ab 128k "};
// The H.264 level stands in the rate text here, ahead of the bitrate, and not in the lead as for
// the iPod. presetFor picks this one for the smaller sizes up to 768 kbit/s.
const Mp4Preset kIphoneH264Level13 = {
    " -f mp4 -vcodec libx264", " -level 13 -b %dk -bt %dk -bufsize 2000k -maxrate 768k -g 250",
    " -coder 0 -threads auto", SizeSource::Edits, " -ab 128k "};
// The counterpart for the first frame size or more than 768 kbit/s, with a higher maxrate and a
// larger buffer.
const Mp4Preset kIphoneH264Level30 = {
    " -f mp4 -vcodec libx264", " -level 30 -b %dk -bt %dk -bufsize 10000k -maxrate 10000k -g 300",
    " -coder 0 -threads auto", SizeSource::Edits, " -ab 128k "};

// PSP (MP4-AVC), by frame size entry.
const Mp4Preset kPspAvc[] = {
    {" -f mp4 -vcodec libx264 -level 30 -s 720x480", " -b %dk -bt %dk",
     " -bufsize 10000k -maxrate 10000k -g 300 -coder 1", SizeSource::Fixed, " -ab 128k "},
    {" -f mp4 -vcodec libx264 -level 21 -s 480x272", " -b %dk -bt %dk",
     " -bufsize 4000k -maxrate 4000k -g 250 -coder 1", SizeSource::Fixed, " -ab 128k "},
    {" -f mp4 -vcodec libx264 -level 13 -s 368x208 -r 29.97",
     " -b %dk -bt %dk -bufsize %dk -maxrate %dk", " -g 250 -coder 1", SizeSource::Fixed,
     " -ar 48000 -ab 128k "},
    {" -f mp4 -vcodec libx264 -level 13 -s 320x240 -r 29.97",
     " -b %dk -bt %dk -bufsize %dk -maxrate %dk", " -g 250 -coder 1", SizeSource::Fixed,
     " -ar 48000 -ab 128k "},
    {" -f mp4 -vcodec libx264 -level 13 -s 160x112 -r 29.97",
     " -b %dk -bt %dk -bufsize %dk -maxrate %dk", " -g 250 -coder 1", SizeSource::Fixed,
     " -ar 48000 -ab 128k "},
};

// PSP (MP4), by frame size entry.
const Mp4Preset kPspMp4[] = {
    {" -f mp4 -vcodec libxvid -s 320x240 -r 29.97", " -b %dk",
     " -bufsize 2500k -maxrate 2500k -g 250", SizeSource::Fixed, " -ar 24000 -ab 128k "},
    {" -f mp4 -vcodec libxvid -s 160x112 -r 29.97", " -b %dk",
     " -bufsize 2500k -maxrate 2500k -g 250", SizeSource::Fixed, " -ar 24000 -ab 128k "},
};

// Like pieceAt, but returns a pointer into the static table, or nullptr for an index outside it,
// such as the -1 of an empty selection.
template <size_t N> const Mp4Preset* presetAt(const Mp4Preset (&presets)[N], int index)
{
    return index >= 0 && size_t(index) < N ? &presets[index] : nullptr;
}

// The preset of a device format; nullptr where the command stays empty.
const Mp4Preset* presetFor(int videoFormat, int frameSize, int bitrate)
{
    using namespace ProfileCatalogue;
    switch (videoFormat) {
    case IpodMpeg4:
    case IphoneMpeg4:
        return &kXvid;
    case IpodH264:
        return &kIpodH264;
    case IphoneH264: // "640x480" (the first size) or a high bitrate needs level 3.0
        // Both conditions must hold for level 1.3: size index 1 at 768 gives level 1.3, the same
        // size at 1024 gives level 3.0, and size index 0 gives level 3.0 at every bitrate.
        return frameSize != 0 && bitrate <= 768 ? &kIphoneH264Level13 : &kIphoneH264Level30;
    case PspAvc:
        // The frame size index selects a whole option set, and its size comes from the lead, not
        // from the edits. The table must therefore keep the order of the catalogue's frame sizes
        // for this format: index 1 is 480x272 in both.
        return presetAt(kPspAvc, frameSize);
    case PspMp4:
        return presetAt(kPspMp4, frameSize);
    case GeneralMp4:
        return &kXvidGeneral;
    default:
        return nullptr;
    }
}

// Gives the size piece for the place after the middle part. Fixed yields nothing, because a second
// -s would compete with the one in the lead.
QByteArray sizePiece(SizeSource source, const ConversionSettings& settings)
{
    switch (source) {
    case SizeSource::Edits:
        return SizeOption(settings.widthText, settings.heightText);
    case SizeSource::EditsWhenCustom:
        return settings.frameSize == ProfileCatalogue::CustomSize
                   ? SizeOption(settings.widthText, settings.heightText)
                   : QByteArray();
    case SizeSource::Fixed:
        break;
    }
    return {};
}

} // namespace

// Builds the command from the preset that the format, frame size and bitrate select together. The
// bitrate is read first because for iPhone H.264 it takes part in that choice.
QByteArray BuildMp4Command(const ConversionSettings& settings, const JobRow& row,
                           const QString& encoderPath, const QString& sourcePath,
                           const QString& outputPath)
{
    const int bitrate = BitrateValue(settings.bitrateText);
    const Mp4Preset* preset = presetFor(settings.videoFormat, settings.frameSize, bitrate);
    // An unknown format, or a PSP size index outside its table, produces an empty command, not a
    // partial one.
    if (!preset)
        return {};
    // replace() fills in every "%d" with the same number: 512 with the PSP 368x208 preset gives "
    // -b 512k -bt 512k -bufsize 512k -maxrate 512k". Unlike the other builders, no blank is added
    // before the output path, as the audio tail brings it.
    return commandHead(encoderPath, sourcePath) + TrimOption(row) + preset->lead +
           QByteArray(preset->rate).replace("%d", QByteArray::number(bitrate)) + preset->middle +
           sizePiece(preset->size, settings) + " -acodec libfaac" +
           channelsOption(settings.channels) + preset->audioTail + quotedPath(outputPath);
}
