// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/StreamCopy.h"

#include "batch/CatalogueNames.h"
#include "contract/NativeName.h"

namespace StreamCopy
{
namespace
{

// What people call the video codecs of Flash files.
QString codecTitle(const QString& codec)
{
    struct Title {
        const char* codec;
        const char* family;
    };
    static constexpr Title kTitles[] = {
        {"flv1", "Sorenson Spark"}, {"vp6", "On2 VP6"}, {"vp6a", "On2 VP6"}, {"vp6f", "On2 VP6"}};
    // A code in the table shows both names, "vp6f" as "On2 VP6 (vp6f)"; one outside it is returned
    // as it is.
    for (const Title& title : kTitles) {
        if (codec == QLatin1String(title.codec))
            return QStringLiteral("%1 (%2)").arg(QLatin1String(title.family), codec);
    }
    return codec;
}

int channelCount(const QString& channels)
{
    // Only "mono" counts as one channel; other text, an empty one included, gives two, so an AAC
    // encode gets at most stereo.
    return channels == QLatin1String("mono") ? 1 : 2;
}

// Enough for speech at low rates, and for music at CD rates.
int aacKbits(int rate, int channels)
{
    // The sample rate sets the kbits per channel: 44100 stereo gives 64 * 2 = 128, 22050 mono
    // gives 32. A rate of 0 gets the lowest step, 16.
    const int perChannel = rate >= 32000 ? 64 : rate >= 16000 ? 32 : 16;
    return perChannel * channels;
}

} // namespace

QString formatName()
{
    return QStringLiteral("Same as source (no re-encoding)");
}

bool isChosenBy(const QString& format)
{
    const QString k = CatalogueNames::key(format);
    return k == QLatin1String("same") || k == CatalogueNames::key(formatName());
}

QString refusal(const MediaFacts& source)
{
    // A source without video passes too, as options() maps the video stream as optional.
    if (source.videoCodec.isEmpty() || source.videoCodec == QLatin1String("h264"))
        return QString();
    return QStringLiteral("the video is %1, which MP4 holds only re-encoded; choose a format "
                          "that re-encodes (such as --format \"iPod (H.264)\"), or name one "
                          "for such files with --fallback")
        .arg(codecTitle(source.videoCodec));
}

bool copiesSound(const MediaFacts& source)
{
    // Also true when there is no sound, so options() tests for an empty codec itself before it
    // writes a sound option.
    return source.audioCodec.isEmpty() || source.audioCodec == QLatin1String("aac") ||
           source.audioCodec == QLatin1String("mp3");
}

QList<QByteArray> options(const MediaFacts& source, const JobRow& row, const QString& sourcePath,
                          const QString& output)
{
    QList<QByteArray> o{"-y", "-i", NativeName::toBytes(sourcePath)};
    // "-t" takes a length, not an end: a row from 10 to 25 of a 60-second source gives "-ss 10 -t
    // 15". A row over the whole source gets neither option.
    const int start = row.startText.toInt();
    const int end = row.endText.toInt();
    // Only a part: "-ss" after the input is moved before it, where a copy starts at the key
    // frame before it.
    if (start > 0 || end < row.durationText.toInt())
        o << "-ss" << QByteArray::number(start) << "-t" << QByteArray::number(end - start);
    // The first video and the first sound stream are taken; the "?" lets the encoder go on when
    // one is missing.
    o << "-map"
      << "0:v:0?"
      << "-map"
      << "0:a:0?"
      << "-c:v"
      << "copy";
    if (!source.audioCodec.isEmpty() && copiesSound(source)) {
        o << "-c:a"
          << "copy";
    } else if (!source.audioCodec.isEmpty()) {
        const int channels = channelCount(source.audioChannels);
        o << "-c:a"
          << "aac";
        // With no known rate "-ar" is left out, as 0 is no rate to ask for.
        if (source.audioRate > 0)
            o << "-ar" << QByteArray::number(source.audioRate);
        o << "-ac" << QByteArray::number(channels) << "-b:a"
          << QByteArray::number(aacKbits(source.audioRate, channels)) + 'k';
    }
    // "+faststart" moves the index to the front of the finished file, so playback can begin before
    // all of it is read; "-f mp4" sets the container whatever the output is called.
    o << "-movflags"
      << "+faststart"
      << "-f"
      << "mp4" << NativeName::toBytes(output);
    return o;
}

} // namespace StreamCopy
