// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/window/Media.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <optional>

namespace Media
{

namespace
{

// Builds short FLV clips with ffmpeg and measures media files with ffprobe, so that tests can
// compare what was converted with what was asked for. Every tool call goes through run(), which
// blocks until the process ends and turns a timeout, a crash and a non-zero exit into the same
// empty result. probe() needs two ffprobe passes, one for container and stream facts and one for
// packet sizes, and merges them into a Probe that describe() can print on one line. Nothing is
// kept between calls, and the bound holds for each process, so one probe() may take up to twice as
// long.
constexpr int kToolBoundMs = 60000;

// Runs a tool to its end within the bound; its standard output, or nothing on failure or,
// with quiet, when it printed anything on its standard error.
std::optional<QByteArray> run(const QString& program, const QStringList& arguments,
                              bool quiet = false)
{
    QProcess tool;
    tool.start(program, arguments);
    // This is also false when the program could not be started, so a missing tool ends here too.
    // After a timeout the short second wait lets the killed process end before the QProcess is
    // destroyed.
    if (!tool.waitForFinished(kToolBoundMs)) {
        tool.kill();
        tool.waitForFinished(1000);
        return std::nullopt;
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return std::nullopt;
    // ffmpeg can log decoding errors and still exit with 0, so the exit code alone would not show
    // a damaged file.
    if (quiet && !tool.readAllStandardError().trimmed().isEmpty())
        return std::nullopt;
    return tool.readAllStandardOutput();
}

// ffprobe writes rates as fractions: "30000/1001" gives about 29.97. Its "0/0" for an unknown
// rate, and an empty string for an absent field, both give 0.
double rate(const QString& fraction)
{
    const QStringList parts = fraction.split(QLatin1Char('/'));
    if (parts.size() != 2 || parts[1].toDouble() == 0)
        return 0;
    return parts[0].toDouble() / parts[1].toDouble();
}

} // namespace

bool makeFlv(const QString& path, const Clip& clip)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QStringList arguments{"-v", "error", "-y"};
    if (!clip.videoCodec.isEmpty()) {
        arguments << "-f"
                  << "lavfi"
                  << "-i"
                  << QStringLiteral("testsrc=size=%1x%2:rate=25,noise=alls=30:allf=t")
                         .arg(clip.size.width())
                         .arg(clip.size.height());
    }
    // Both generated sources are endless. "-t" stands after the last "-i", so it limits the output
    // and thereby picture and tone alike; before an "-i" it would limit that input alone.
    arguments << "-f"
              << "lavfi"
              << "-i"
              << "sine=frequency=440:sample_rate=44100"
              << "-t" << QString::number(clip.seconds);
    // The test pattern is RGB; without a fixed pixel format libx264 may choose one with full
    // chroma that many decoders refuse.
    if (clip.videoCodec == QLatin1String("libx264"))
        arguments << "-c:v" << clip.videoCodec << "-preset"
                  << "ultrafast"
                  << "-pix_fmt"
                  << "yuv420p";
    else if (!clip.videoCodec.isEmpty())
        arguments << "-c:v" << clip.videoCodec << "-b:v"
                  << "800k";
    arguments << "-c:a" << clip.audioCodec << "-ac"
              << "2" << path;
    return run(QStringLiteral(REEL_FFMPEG_PATH), arguments).has_value();
}

Probe probe(const QString& path)
{
    Probe result;
    const auto json =
        run(QStringLiteral(REEL_FFPROBE_PATH),
            {"-v", "error", "-print_format", "json", "-show_format", "-show_streams", path});
    const auto packets =
        run(QStringLiteral(REEL_FFPROBE_PATH),
            {"-v", "error", "-show_entries", "packet=codec_type,size", "-of", "csv=p=0", path});
    // Both passes must succeed; otherwise the caller gets the default Probe, whose readable is
    // false.
    if (!json || !packets)
        return result;
    const QJsonObject root = QJsonDocument::fromJson(*json).object();
    const QJsonObject format = root.value("format").toObject();
    result.readable = !format.isEmpty();
    result.formatName = format.value("format_name").toString();
    result.majorBrand = format.value("tags").toObject().value("major_brand").toString();
    // The longest stream's own length: a container's start offsets (ASF delays its video by
    // an audio frame) are no part of what plays. Containers without stream lengths (FLV)
    // give their own.
    double longestStream = 0;
    // Codec, size and channels come from the first video and first audio stream, while every
    // stream counts towards the longest duration. ffprobe writes durations as JSON strings but
    // widths, heights and channels as numbers, hence the different conversions.
    for (const QJsonValue& value : root.value("streams").toArray()) {
        const QJsonObject stream = value.toObject();
        const QString type = stream.value("codec_type").toString();
        longestStream = qMax(longestStream, stream.value("duration").toString().toDouble());
        if (type == QLatin1String("video") && result.videoCodec.isEmpty()) {
            result.videoCodec = stream.value("codec_name").toString();
            result.size = QSize(stream.value("width").toInt(), stream.value("height").toInt());
            result.frameRate = rate(stream.value("avg_frame_rate").toString());
            if (result.frameRate == 0)
                result.frameRate = rate(stream.value("r_frame_rate").toString());
        } else if (type == QLatin1String("audio") && result.audioCodec.isEmpty()) {
            result.audioCodec = stream.value("codec_name").toString();
            result.channels = stream.value("channels").toInt();
        }
    }
    result.duration =
        longestStream > 0 ? longestStream : format.value("duration").toString().toDouble();
    qint64 videoBytes = 0;
    qint64 audioBytes = 0;
    // Each line reads like "video,1234". The sums cover all streams of a type, not just the first
    // one; blank lines have too few fields and are skipped.
    for (const QByteArray& line : packets->split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (fields.size() < 2)
            continue;
        if (fields[0] == "video")
            videoBytes += fields[1].toLongLong();
        else if (fields[0] == "audio")
            audioBytes += fields[1].toLongLong();
    }
    // 250000 bytes over 2 s are 2000 kbit, so 1000 kbit/s. Without a known duration the rates stay
    // 0.
    if (result.duration > 0) {
        result.videoKbits = videoBytes * 8 / 1000.0 / result.duration;
        result.audioKbits = audioBytes * 8 / 1000.0 / result.duration;
    }
    return result;
}

bool decodesCleanly(const QString& path)
{
    return run(QStringLiteral(REEL_FFMPEG_PATH),
               {"-v", "error", "-nostdin", "-i", path, "-f", "null", "-"}, true)
        .has_value();
}

QString describe(const Probe& p)
{
    if (!p.readable)
        return QStringLiteral("unreadable");
    // ffprobe names a whole family of formats for ISO files, so the first name is joined with the
    // brand: "mov,mp4,m4a,3gp,3g2,mj2" with "isom" becomes "mov/isom".
    const QString container = p.majorBrand.isEmpty()
                                  ? p.formatName
                                  : p.formatName.section(',', 0, 0) + '/' + p.majorBrand;
    QString text = container + QLatin1Char(' ');
    text += p.videoCodec.isEmpty() ? QStringLiteral("-") : p.videoCodec;
    text += QLatin1Char('/') + (p.audioCodec.isEmpty() ? QStringLiteral("-") : p.audioCodec);
    if (!p.videoCodec.isEmpty())
        text += QStringLiteral(" %1x%2 %3 fps")
                    .arg(p.size.width())
                    .arg(p.size.height())
                    .arg(p.frameRate, 0, 'f', 2);
    text += QStringLiteral(" %1ch %2 s").arg(p.channels).arg(p.duration, 0, 'f', 3);
    if (!p.videoCodec.isEmpty())
        text += QStringLiteral(" v %1k").arg(qRound(p.videoKbits));
    text += QStringLiteral(" a %1k").arg(qRound(p.audioKbits));
    return text;
}

} // namespace Media
