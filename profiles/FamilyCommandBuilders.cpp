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

// Indexed by the video format, in the order of the MPEG profile's format names. For an index
// outside the table pieceAt adds nothing, and the command is built without a -vcodec.
const char* const kMpegCodecs[] = {" -vcodec mpeg1video", " -vcodec mpeg2video"};
const char* const kWmvCodecs[] = {" -vcodec wmv1", " -vcodec wmv2"};
// Read with the same index as kWmvCodecs, so format 1 pairs wmv2 with wmav2. The two tables must
// keep the same order and length.
const char* const kWmvAudioCodecs[] = {" -acodec wmav1", " -acodec wmav2"};
// In the order of ThreeGpFormat: the last two entries write 3g2, the same formats for which
// outputExtension returns ".3g2".
const char* const k3gpContainers[] = {
    " -f 3gp -vcodec mpeg4 -r 14.985",
    " -f 3gp -vcodec h263 -r 14.985",
    " -f 3g2 -vcodec mpeg4 -r 14.985",
    " -f 3g2 -vcodec h263 -r 14.985",
};
const char* const k3gpAudio[] = {
    " -acodec libamr_nb -ac 1 -ab 10.2k -ar 8000", // Mono (AMR-NB)
    " -acodec libfaac -ac 2 -ab 48k -ar 22050",    // Stereo (AAC-LC), and anything else
};

// MPEG gives the bitrate more room the higher it is; from the last limit on, no rate.
struct MpegRateBand {
    // Exclusive limit in kbit/s: a bitrate equal to it belongs to the next band.
    int below;
    // Added to the bitrate to form the -bt value, in kbit/s.
    int extra;
};
// Must stay in ascending order of the limit, because mpegRate takes the first band that fits.
const MpegRateBand kMpegRateBands[] = {{1000, 100}, {3000, 200}, {10000, 500}};

// A fixed margin of 100: 500 gives " -b 500k -bt 600k". The sum is made in qint64 because
// leadingNumber can return the largest int, where adding 100 would overflow.
QByteArray rate(int bitrate)
{
    return rateOption(bitrate, qint64(bitrate) + 100);
}

// Looks for the first band above the bitrate: 900 gets -bt 1000k, 1000 already falls into the
// second band and gets -bt 1200k, and 10000 or more gets no rate option at all.
QByteArray mpegRate(int bitrate)
{
    for (const MpegRateBand& band : kMpegRateBands) {
        if (bitrate < band.below)
            return rateOption(bitrate, qint64(bitrate) + band.extra);
    }
    return {};
}

// The size from the edits, for "Custom..." only.
QByteArray customSize(const ConversionSettings& settings)
{
    // With any other entry no -s is written, whatever the edits hold. Even for the custom entry
    // the result is empty when SizeOption rejects the numbers.
    return settings.frameSize == ProfileCatalogue::CustomSize
               ? SizeOption(settings.widthText, settings.heightText)
               : QByteArray();
}

// Joins the parts in the order the command line needs: the trim and the options stand between the
// source and the output path, so they apply to the output. The options must begin with a blank of
// their own; the one before the output path is added here.
QByteArray command(const JobRow& row, const QString& encoderPath, const QString& sourcePath,
                   const QByteArray& options, const QString& outputPath)
{
    return commandHead(encoderPath, sourcePath) + TrimOption(row) + options + ' ' +
           quotedPath(outputPath);
}

} // namespace

QByteArray BuildAviCommand(const ConversionSettings& settings, const JobRow& row,
                           const QString& encoderPath, const QString& sourcePath,
                           const QString& outputPath)
{
    // The AVI codec is fixed, so settings.videoFormat is not read.
    const QByteArray options = " -vcodec msmpeg4v2" + rate(BitrateValue(settings.bitrateText)) +
                               customSize(settings) + channelsOption(settings.channels);
    return command(row, encoderPath, sourcePath, options, outputPath);
}

QByteArray BuildMpegCommand(const ConversionSettings& settings, const JobRow& row,
                            const QString& encoderPath, const QString& sourcePath,
                            const QString& outputPath)
{
    const QByteArray options = pieceAt(kMpegCodecs, settings.videoFormat) +
                               mpegRate(BitrateValue(settings.bitrateText)) + customSize(settings) +
                               channelsOption(settings.channels);
    return command(row, encoderPath, sourcePath, options, outputPath);
}

QByteArray BuildWmvCommand(const ConversionSettings& settings, const JobRow& row,
                           const QString& encoderPath, const QString& sourcePath,
                           const QString& outputPath)
{
    // One format index selects both codecs; the video codec comes first, the audio codec after the
    // size.
    const QByteArray options = pieceAt(kWmvCodecs, settings.videoFormat) +
                               rate(BitrateValue(settings.bitrateText)) + customSize(settings) +
                               pieceAt(kWmvAudioCodecs, settings.videoFormat) +
                               channelsOption(settings.channels);
    return command(row, encoderPath, sourcePath, options, outputPath);
}

QByteArray BuildMp3Command(const ConversionSettings& settings, const JobRow& row,
                           const QString& encoderPath, const QString& sourcePath,
                           const QString& outputPath)
{
    // -vn drops the video, so neither a size nor a video format is read. The bitrate here is the
    // audio rate: "128 kbits/s" gives " -ab 128k".
    const QByteArray options = " -vn -ab " +
                               QByteArray::number(BitrateValue(settings.bitrateText)) + 'k' +
                               channelsOption(settings.channels);
    return command(row, encoderPath, sourcePath, options, outputPath);
}

// The audio piece already carries -ac, so channelsOption is not used. The channel index is reduced
// to 0 or 1 before it reaches the array, which makes an unselected -1 stereo, while the format
// index relies on the range check in pieceAt.
QByteArray Build3gpCommand(const ConversionSettings& settings, const JobRow& row,
                           const QString& encoderPath, const QString& sourcePath,
                           const QString& outputPath)
{
    // 3GP always takes the size from the edits; "Custom..." only unlocks them.
    const QByteArray options = pieceAt(k3gpContainers, settings.videoFormat) +
                               rate(BitrateValue(settings.bitrateText)) +
                               SizeOption(settings.widthText, settings.heightText) +
                               k3gpAudio[settings.channels == 0 ? 0 : 1];
    return command(row, encoderPath, sourcePath, options, outputPath);
}
