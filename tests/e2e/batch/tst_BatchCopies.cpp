// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/batch/BatchHarness.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

using namespace BatchHarness;
using namespace EngineHarness;

// MP4 "Same as source": each pair of codecs of a Flash file, copied where MP4 takes the
// stream, its sound made AAC otherwise, and its video refused (or converted with the fallback)
// where MP4 does not take it; every output read back.
class TestBatchCopies : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchCopies(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    // Builds paths under the sandbox root, where each row below makes its own folder, so rows do
    // not see one another's files.
    QString path(const QString& name) const { return m_sandbox.root() + QLatin1Char('/') + name; }

    // The checksums of a file's video packets, in order.
    static QList<QByteArray> videoPacketSums(const QString& file)
    {
        QProcess encoder;
        // With "-c copy" the packets are hashed as stored, without decoding, so equal sums in
        // equal order mean the video was carried over bit for bit; a re-encode to the same codec
        // would give other sums.
        encoder.start(ffmpeg(), {"-v", "error", "-i", file, "-map", "0:v:0", "-c", "copy", "-f",
                                 "framemd5", "-"});
        // A start that fails or a run past 60 s gives an empty list, which the caller's minimum
        // packet count turns into a test failure.
        if (!encoder.waitForFinished(60000))
            return {};
        QList<QByteArray> sums;
        for (const QByteArray& line : encoder.readAllStandardOutput().split('\n')) {
            // Lines with '#' are the header. A packet's line ends in its checksum after its stream
            // index, timestamps, duration and size, so keeping only the last field lets FLV and
            // MP4 differ in their time bases and still compare equal.
            if (!line.isEmpty() && !line.startsWith('#'))
                sums << line.split(',').last().trimmed();
        }
        return sums;
    }

private Q_SLOTS:
    // Qt Test runs the slot of the same name without "_data" once for each row added here.
    void copiesWhatMp4Takes_data()
    {
        QTest::addColumn<QString>("videoCodec"); // of the source
        QTest::addColumn<QString>("audioCodec");
        // Either empty or one option followed by its value: the test reads element 1 as the name
        // of the fallback it expects reported.
        QTest::addColumn<QStringList>("extra"); // more options of the run
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("outVideo"); // empty: no output
        QTest::addColumn<QString>("outAudio");
        // A copied file reports "converted" as well, so the status cannot tell a copy from a
        // re-encode; this flag asks for the packet comparison that can.
        QTest::addColumn<bool>("videoCopied");
        QTest::newRow("H.264 + AAC") << "libx264"
                                     << "aac" << QStringList{} << "converted"
                                     << "h264"
                                     << "aac" << true;
        QTest::newRow("H.264 + MP3") << "libx264"
                                     << "libmp3lame" << QStringList{} << "converted"
                                     << "h264"
                                     << "mp3" << true;
        // Only the sound is encoded here: the packets of the video must still match the source's.
        QTest::newRow("H.264 + Speex: sound made AAC") << "libx264"
                                                       << "libspeex" << QStringList{} << "converted"
                                                       << "h264"
                                                       << "aac" << true;
        QTest::newRow("Sorenson: refused") << "flv"
                                           << "libmp3lame" << QStringList{} << "failed"
                                           << ""
                                           << "" << false;
        // The fallback replaces the copy for both streams: the MP3 sound, kept in the H.264 + MP3
        // row, comes out as AAC.
        QTest::newRow("Sorenson with a fallback")
            << "flv"
            << "libmp3lame" << QStringList{"--fallback", "iPod (H.264)"} << "converted"
            << "h264"
            << "aac" << false;
    }
    void copiesWhatMp4Takes()
    {
        QFETCH(QString, videoCodec);
        QFETCH(QString, audioCodec);
        QFETCH(QStringList, extra);
        QFETCH(QString, status);
        QFETCH(QString, outVideo);
        QFETCH(QString, outAudio);
        QFETCH(bool, videoCopied);
        // The row's name without its blanks, "H.264 + AAC" giving "H.264+AAC", so row names must
        // stay distinct and free of slashes.
        const QString folder = path(QString::fromLatin1(QTest::currentDataTag()).remove(' '));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString source = folder + QStringLiteral("/clip.flv");
        // FLV carries Speex as 16 kHz mono, hence the lower sample rate for that row and the
        // single channel for all of them.
        const bool speex = audioCodec == QLatin1String("libspeex");
        QVERIFY(makeMedia(
            source, {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi", "-i",
                     speex ? "sine=frequency=440:sample_rate=16000"
                           : "sine=frequency=440:sample_rate=44100",
                     "-t", "3", "-c:v", videoCodec, "-g", "25", "-c:a", audioCodec, "-ac", "1"}));

        QProcess batch;
        batch.start(program(), QStringList{"--format", "same", "--json", "-o", folder} + extra +
                                   QStringList{source});
        QVERIFY(batch.waitForFinished(120000));
        // One source gives one JSON object. Output that does not parse gives an empty object,
        // whose empty status fails the comparison that follows.
        const QJsonObject result =
            QJsonDocument::fromJson(batch.readAllStandardOutput().trimmed()).object();
        QCOMPARE(result.value("status").toString(), status);
        if (outVideo.isEmpty()) {
            // Exit code 1 stands for a file that failed; arguments refused before any work end
            // with 2, as the last test expects.
            QCOMPARE(batch.exitCode(), 1);
            QVERIFY2(result.value("reason").toString().contains("Sorenson Spark (flv1)") &&
                         result.value("reason").toString().contains("--format"),
                     qPrintable(result.value("reason").toString()));
            // The output folder is also the source's, so the clip alone must remain; hidden files
            // are listed to catch a partial output left behind.
            QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"clip.flv"});
            return;
        }
        QCOMPARE(batch.exitCode(), 0);
        const QString output = folder + QStringLiteral("/clip.mp4");
        QCOMPARE(result.value("output").toString(), output);
        // Without extra options value(1) is an empty string, and so is a missing "fallback" key,
        // so these rows require that no fallback is reported.
        QCOMPARE(result.value("fallback").toString(), extra.value(1));
        const QJsonObject probed = probe(output);
        QCOMPARE(stream(probed, "video").value("codec_name").toString(), outVideo);
        QCOMPARE(stream(probed, "audio").value("codec_name").toString(), outAudio);
        // A tenth of a second is two and a half frames at 25 frames per second, room for the
        // containers to round their times differently.
        QVERIFY2(qAbs(duration(probed) - duration(probe(source))) < 0.1,
                 qPrintable(QString::number(duration(probed))));
        if (videoCopied) {
            const QList<QByteArray> sums = videoPacketSums(source);
            // 3 s at 25 frames per second make about 75 packets. The lower bound also keeps two
            // empty lists, from an encoder that failed twice, from passing as equal.
            QVERIFY(sums.size() >= 70);
            QCOMPARE(videoPacketSums(output), sums);
        }

        // The check takes it.
        QProcess check;
        // Same options and folder as the run above, so clip.mp4 is already there when the check
        // runs.
        check.start(program(), QStringList{"--check", "--format", "same", "-o", folder} + extra +
                                   QStringList{source});
        QVERIFY(check.waitForFinished(60000));
        QVERIFY2(check.exitCode() == 0, check.readAllStandardError().constData());
    }

    // A copy's source is read once, for its facts and its packets: one that cannot be read
    // fails in the words of the probe a conversion makes first.
    void anUnreadableSourceFailsAsItsProbeTellsIt_data()
    {
        QTest::addColumn<QStringList>("making"); // the encoder's options, or none for text
        QTest::newRow("not media") << QStringList{};
        // A well-formed clip with sound only: it opens as media, yet has no video stream to copy
        // or convert.
        QTest::newRow("no video") << QStringList{
            "-f", "lavfi", "-i",   "sine=frequency=440:sample_rate=44100",
            "-t", "2",     "-c:a", "libmp3lame"};
    }
    void anUnreadableSourceFailsAsItsProbeTellsIt()
    {
        QFETCH(QStringList, making);
        const QString folder =
            path(QStringLiteral("unreadable-") + QString::fromLatin1(QTest::currentDataTag()));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder + "/copied");
        QDir().mkpath(folder + "/converted");
        const QString source = folder + QStringLiteral("/clip.flv");
        // The file object closes at the end of this block, which flushes its bytes to disk before
        // the program reads them.
        if (making.isEmpty()) {
            QFile text(source);
            QVERIFY(text.open(QIODevice::WriteOnly));
            QVERIFY(text.write(QByteArray(4096, 'x')) == 4096);
        } else {
            QVERIFY(makeMedia(source, making));
        }
        QStringList reasons;
        // The copy runs first and the conversion second, so reasons.first() and reasons.last()
        // below belong to them in that order. Each has its own output folder, so a left-over is
        // traced to its run.
        for (const QString& format : {QStringLiteral("same"), QStringLiteral("iPod (H.264)")}) {
            const QString out =
                folder + (format == QLatin1String("same") ? "/copied" : "/converted");
            QProcess batch;
            batch.start(program(), {"--format", format, "--json", "-o", out, source});
            QVERIFY(batch.waitForFinished(60000));
            QCOMPARE(batch.exitCode(), 1);
            const QJsonObject result =
                QJsonDocument::fromJson(batch.readAllStandardOutput().trimmed()).object();
            QCOMPARE(result.value("status").toString(), QStringLiteral("failed"));
            reasons << result.value("reason").toString();
            QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList());
        }
        // Checked before the two reasons are compared, as two equal but empty or unrelated reasons
        // would otherwise pass.
        QVERIFY2(reasons.first().startsWith(QStringLiteral("not readable: ") + source + ": "),
                 qPrintable(reasons.first()));
        QCOMPARE(reasons.first(), reasons.last());
    }

    void refusesWhatACopyCannotDo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        // The expected errors are fragments, searched for in standard error, so the wording around
        // them may change.
        QTest::newRow("size") << QStringList{"--size", "320x240"} << "--size does not apply";
        QTest::newRow("quality") << QStringList{"--quality", "2"} << "--quality does not apply";
        QTest::newRow("bitrate") << QStringList{"--bitrate", "768"} << "--bitrate does not apply";
        QTest::newRow("another type") << QStringList{"--type", "avi"} << "an MP4 format";
        QTest::newRow("a fallback of another type")
            << QStringList{"--fallback", "MPEG2"} << "--fallback: no MP4";
    }
    void refusesWhatACopyCannotDo()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        QProcess batch;
        // No x.flv is made by this test: the options alone must end the run with code 2, within a
        // bound too short for real conversions.
        batch.start(program(), QStringList{"--format", "same"} + arguments + QStringList{"x.flv"});
        QVERIFY(batch.waitForFinished(10000));
        QCOMPARE(batch.exitCode(), 2);
        const QByteArray said = batch.readAllStandardError();
        QVERIFY2(said.contains(error.toUtf8()), said.constData());
    }

private:
    // Held by reference, not owned: the sandbox must outlive this object.
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestBatchCopies, QCoreApplication)
#include "tst_BatchCopies.moc"
