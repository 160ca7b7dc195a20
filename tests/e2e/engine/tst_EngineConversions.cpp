// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/BitmapCheck.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QFile>
#include <QJsonArray>
#include <QtTest>

using namespace EngineHarness;
using EngineProtocol::ENGINE_DONE;
using EngineProtocol::ENGINE_PROGRESS;

// Real conversions and probes through the hand-off, checked with ffprobe.
class TestEngineConversions : public QObject
{
    Q_OBJECT

public:
    explicit TestEngineConversions(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    // Sources are read from media/ and results go to out/, both made in initTestCase. The name is
    // appended as it stands, so spaces and line breaks stay in the path.
    QString media(const QString& name) const
    {
        return m_sandbox.root() + QStringLiteral("/media/") + name;
    }
    QString output(const QString& name) const
    {
        return m_sandbox.root() + QStringLiteral("/out/") + name;
    }

    // The designed head of a conversion command, then the rest and the quoted output.
    QByteArray conversion(const QString& source, const QByteArray& rest, const QString& out) const
    {
        // Nothing is put between the parts, so rest has to begin and end with a space: " -vn -ab
        // 128k -ac 2 " follows the quoted input and precedes the quoted output.
        return command(workCopy(m_sandbox), " -y -i " + quoted(media(source)) + rest + quoted(out));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A failed check here returns at once, and Qt Test then runs none of the test functions,
        // so no row meets a half-made set of sources.
        QVERIFY(install(m_sandbox));
        // Both folders have to exist before files are written to them, since ffmpeg does not
        // create folders for its output.
        QDir().mkpath(m_sandbox.root() + QStringLiteral("/media"));
        QDir().mkpath(m_sandbox.root() + QStringLiteral("/out"));
        // This generated input and testsrc below have no end of their own, so each command built
        // from them carries a -t.
        const QStringList tone{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("sine=frequency=440")};
        // Joined with tone, this gives the command two inputs, the picture from the first and the
        // sound from the second. Output options have to follow both, or they would apply to the
        // next input.
        auto pattern = [](const char* size) {
            return QStringList{QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                               QStringLiteral("testsrc=size=%1:rate=25").arg(QLatin1String(size))};
        };
        // Three seconds at 320x240: untrimmed rows that read this file expect 3.0, trimmed ones
        // their -t value.
        QVERIFY(makeMedia(media(QStringLiteral("sorenson.flv")),
                          pattern("320x240") + tone +
                              QStringList{"-t", "3", "-c:v", "flv", "-c:a", "libmp3lame"}));
        // Both sides are odd, and the rows that read it expect 320x240, one pixel less each way.
        // The space in the name puts the quoting to work.
        QVERIFY(makeMedia(media(QStringLiteral("odd h264.flv")),
                          pattern("321x241") + tone +
                              QStringList{"-t", "2", "-c:v", "libx264", "-c:a", "aac"}));
        // Half a second, which probes() expects to be reported as 1, because 0 is the value of a
        // failed probe.
        QVERIFY(makeMedia(media(QStringLiteral("short.flv")),
                          pattern("160x120") + QStringList{"-t", "0.5", "-c:v", "flv"}));
        // There is sound but no picture, so a probe, which has to write a bitmap, must fail on it.
        QVERIFY(makeMedia(media(QStringLiteral("audio.flv")),
                          tone + QStringList{"-t", "2", "-c:a", "libmp3lame"}));
        // Names the encoder's log could be misread by: a line break, then a line like its own.
        for (const char* name : {"line\nbreak.flv", "fake\n  Duration: 01:00:00.00, start.flv"})
            QVERIFY(
                QFile::copy(media(QStringLiteral("sorenson.flv")), media(QString::fromUtf8(name))));
        QFile sorenson(media(QStringLiteral("sorenson.flv")));
        QVERIFY(sorenson.open(QIODevice::ReadOnly));
        const QByteArray whole = sorenson.readAll();
        QFile truncated(media(QStringLiteral("truncated.flv")));
        QVERIFY(truncated.open(QIODevice::WriteOnly));
        // The start of a real file, which then breaks off halfway. Converting it has to be
        // reported as a failure, not as a shorter success.
        truncated.write(whole.left(whole.size() / 2));
        QFile corrupt(media(QStringLiteral("corrupt.flv")));
        QVERIFY(corrupt.open(QIODevice::WriteOnly));
        // The FLV signature is followed by 4000 equal filler bytes, so the file starts like FLV
        // but holds no media. The open files are flushed and closed when this function returns,
        // before a test row reads them.
        corrupt.write(QByteArray("FLV\x01\x05") + QByteArray(4000, '\x5a'));
    }

    void convertsEachOutputType_data()
    {
        // Each row streams its values in the order of these columns and with their exact types. A
        // bare literal becomes a QString, so options are wrapped in QByteArray, and lengths are
        // written 3.0 rather than 3.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("options"); // between the input and the output
        QTest::addColumn<QString>("outputName");
        QTest::addColumn<QString>("brand");      // format name, or the MP4 family's brand
        QTest::addColumn<QString>("videoCodec"); // empty: no video
        // Empty does not mean silence: the test then accepts whichever audio codec it finds, but
        // still wants an audio stream.
        QTest::addColumn<QString>("audioCodec");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("seconds");

        // Neither a size nor an audio codec is asked for, so the row pins what comes out without
        // them: the source's 320x240 and mp3.
        QTest::newRow("AVI") << "sorenson.flv"
                             << QByteArray(" -vcodec msmpeg4v2 -b 500k -bt 600k -ac 2 ") << "a.avi"
                             << "avi"
                             << "msmpeg4v2"
                             << "mp3" << QSize(320, 240) << 3.0;
        QTest::newRow("MPEG1 of an odd source")
            << "odd h264.flv" << QByteArray(" -vcodec mpeg1video -b 2000k -bt 2200k -ac 2 ")
            << "b.mpg"
            << "mpeg"
            << "mpeg1video"
            << "mp2" << QSize(320, 240) << 2.0;
        // The last column is the length of the result, not the point where the trim ends: -ss 1 -t
        // 1 takes seconds 1 to 2 and gives 1.0.
        QTest::newRow("MPEG2 trimmed")
            << "sorenson.flv"
            << QByteArray(" -ss 1 -t 1 -vcodec mpeg2video -b 900k -bt 1000k -ac 1 ") << "c.mpg"
            << "mpeg"
            << "mpeg2video"
            << "mp2" << QSize(320, 240) << 1.0;
        QTest::newRow("WMV8 of an odd source")
            << "odd h264.flv" << QByteArray(" -vcodec wmv2 -b 500k -bt 600k -acodec wmav2 -ac 2 ")
            << "d.wmv"
            << "asf"
            << "wmv2"
            << "wmav2" << QSize(320, 240) << 2.0;
        // Here the odd numbers come from the command rather than the source: -s 321x241 has to end
        // up as 320x240.
        QTest::newRow("WMV7 odd custom size")
            << "sorenson.flv"
            << QByteArray(" -vcodec wmv1 -b 500k -bt 600k -s 321x241 -acodec wmav1 -ac 1 ")
            << "e.wmv"
            << "asf"
            << "wmv1"
            << "wmav1" << QSize(320, 240) << 3.0;
        // The trim runs to the very end of the three-second source. With an empty video codec the
        // size is not compared, so an invalid QSize will do.
        QTest::newRow("MP3 trimmed")
            << "sorenson.flv" << QByteArray(" -ss 1 -t 2 -vn -ab 128k -ac 1 ") << "f.mp3"
            << "mp3"
            << ""
            << "mp3" << QSize() << 2.0;
        QTest::newRow("MP3 trimmed from the start")
            << "sorenson.flv" << QByteArray(" -ss 0 -t 2 -vn -ab 64k -ac 2 ") << "f0.mp3"
            << "mp3"
            << ""
            << "mp3" << QSize() << 2.0;
        // libxvid and libfaac have to come out as mpeg4 and aac streams. "isom" is matched against
        // the major brand, since ffprobe gives the MP4 family one shared format name.
        QTest::newRow("iPod MPEG4")
            << "sorenson.flv"
            << QByteArray(" -f mp4 -vcodec libxvid -b 1024k -bufsize 2500k -maxrate 2500k -g 250 "
                          "-threads auto -s 320x240 -acodec libfaac -ac 2 -ab 128k ")
            << "g.mp4"
            << "isom"
            << "mpeg4"
            << "aac" << QSize(320, 240) << 3.0;
        QTest::newRow("iPod H.264")
            << "sorenson.flv"
            << QByteArray(" -f mp4 -vcodec libx264 -level 13 -b 576k -bt 576k -bufsize 2000k "
                          "-maxrate 768k -g 250 -coder 0 -threads auto -s 288x256 -acodec libfaac "
                          "-ac 2 -ab 128k ")
            << "h.mp4"
            << "isom"
            << "h264"
            << "aac" << QSize(288, 256) << 3.0;
        QTest::newRow("PSP AVC trimmed")
            << "sorenson.flv"
            << QByteArray(
                   " -ss 1 -t 1 -f mp4 -vcodec libx264 -level 13 -s 160x112 -r 29.97 -b 512k "
                   "-bt 512k -bufsize 512k -maxrate 512k -g 250 -coder 1 -acodec libfaac "
                   "-ac 2 -ar 48000 -ab 128k ")
            << "i.mp4"
            << "isom"
            << "h264"
            << "aac" << QSize(160, 112) << 1.0;
        QTest::newRow("General MP4 of an odd source")
            << "odd h264.flv"
            << QByteArray(" -f mp4 -vcodec libxvid -b 1024k -bufsize 2500k -maxrate 2500k -g 250 "
                          "-threads auto -acodec libfaac -ac 2 -ab 128k ")
            << "j.mp4"
            << "isom"
            << "mpeg4"
            << "aac" << QSize(320, 240) << 2.0;
        QTest::newRow("3GP MPEG4 with AMR-NB")
            << "sorenson.flv"
            << QByteArray(" -f 3gp -vcodec mpeg4 -r 14.985 -b 512k -bt 612k -s 176x144 -acodec "
                          "libamr_nb -ac 1 -ab 10.2k -ar 8000 ")
            << "k.3gp"
            << "3gp"
            << "mpeg4"
            << "" << QSize(176, 144) << 3.0;
        // H.263 allows a few fixed picture sizes, and 320x240 is not among them. The expected
        // 352x288 is the next one up from 176x144.
        QTest::newRow("3G2 H.263 at 320x240")
            << "sorenson.flv"
            << QByteArray(" -f 3g2 -vcodec h263 -r 14.985 -b 56k -bt 156k -s 320x240 -acodec "
                          "libfaac -ac 2 -ab 48k -ar 22050 ")
            << "l.3g2"
            << "3g2"
            << "h263"
            << "aac" << QSize(352, 288) << 3.0;
    }

    void convertsEachOutputType()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, options);
        QFETCH(QString, outputName);
        QFETCH(QString, brand);
        QFETCH(QString, videoCodec);
        QFETCH(QString, audioCodec);
        QFETCH(QSize, size);
        QFETCH(double, seconds);

        EngineRun run(m_sandbox);
        // The hand-off carries the command, so it has to be written before start(). Conversions
        // pass false here, probes() passes true.
        run.writeHandOff(conversion(source, options, output(outputName)), false);
        run.start();
        QVERIFY(run.waitForExit());
        QCOMPARE(run.exitCode(), 0);
        // A conversion ends with exactly one ENGINE_DONE, and 0 there means success. In probes()
        // the same message carries a length in seconds.
        QCOMPARE(run.messages().last(), (EngineProtocol::Message{ENGINE_DONE, 0}));
        QCOMPARE(run.values(ENGINE_DONE).size(), 1);
        // Progress rises to about the job's length.
        const QList<int> progress = run.values(ENGINE_PROGRESS);
        QVERIFY(!progress.isEmpty());
        // Strictly rising: a repeated value fails as much as a drop.
        for (qsizetype i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i] > progress[i - 1]);
        // Progress comes in whole numbers, so for a 3.0-second job a last value of 2, 3 or 4
        // passes.
        QVERIFY2(qAbs(progress.last() - seconds) <= 1,
                 qPrintable(QString::number(progress.last())));

        const QJsonObject info = probe(output(outputName));
        QVERIFY2(!info.isEmpty(), qPrintable(outputName));
        const QJsonObject format = info.value(QStringLiteral("format")).toObject();
        const QString formatName = format.value(QStringLiteral("format_name")).toString();
        const QString majorBrand = format.value(QStringLiteral("tags"))
                                       .toObject()
                                       .value(QStringLiteral("major_brand"))
                                       .toString();
        // Containers such as avi match ffprobe's format name exactly, the MP4 family by the start
        // of its major brand, so "3gp" accepts 3gp4. An empty brand would match everything, so
        // each row has to name one.
        QVERIFY2(formatName == brand || majorBrand.startsWith(brand),
                 qPrintable(formatName + QLatin1Char(' ') + majorBrand));
        const QJsonObject video = stream(info, QStringLiteral("video"));
        // An absent codec_name reads as an empty string, so for the MP3 rows this also proves that
        // no video stream was written.
        QCOMPARE(video.value(QStringLiteral("codec_name")).toString(), videoCodec);
        if (!videoCodec.isEmpty()) {
            QCOMPARE(QSize(video.value(QStringLiteral("width")).toInt(),
                           video.value(QStringLiteral("height")).toInt()),
                     size);
        }
        if (!audioCodec.isEmpty())
            QCOMPARE(stream(info, QStringLiteral("audio"))
                         .value(QStringLiteral("codec_name"))
                         .toString(),
                     audioCodec);
        else
            QVERIFY(!stream(info, QStringLiteral("audio")).isEmpty()); // what this encoder has
        // The tolerance leaves room for whole frames at the ends, yet an ignored trim fails: 3.0
        // seconds is far from 1.0 or 2.0.
        QVERIFY2(qAbs(duration(info) - seconds) <= 0.25,
                 qPrintable(QString::number(duration(info))));
    }

    void failedConversionsReportFailure_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("options");
        // The source is three seconds long, so a start at 10 leaves nothing to encode.
        QTest::newRow("start past the end")
            << "sorenson.flv" << QByteArray(" -ss 10 -t 2 -vn -ab 128k -ac 2 ");
        QTest::newRow("truncated source") << "truncated.flv" << QByteArray(" -vn -ab 128k -ac 2 ");
        QTest::newRow("corrupt source") << "corrupt.flv" << QByteArray(" -vn -ab 128k -ac 2 ");
        QTest::newRow("encoder refuses an option")
            << "sorenson.flv" << QByteArray(" -acodec no_such_codec -ac 2 ");
    }

    void failedConversionsReportFailure()
    {
        QFETCH(QString, source);
        QFETCH(QByteArray, options);
        EngineRun run(m_sandbox);
        run.writeHandOff(conversion(source, options, output(QStringLiteral("failed.mp3"))), false);
        run.start();
        QVERIFY(run.waitForExit());
        QVERIFY(run.exitCode() != 0);
        const QList<int> done = run.values(ENGINE_DONE);
        // The count is checked first, because a mismatch returns here and first() is not reached
        // with an empty list. A failure is a negative value.
        QCOMPARE(done.size(), 1);
        QVERIFY(done.first() < 0);
    }

    // Reads the log that the earlier runs filled. Qt Test runs the slots in the order of
    // declaration, so this one has to stay below both conversion tests.
    void logTellsWhatRan()
    {
        QFile log(m_sandbox.documentsFolder() + QStringLiteral("kodex.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("adapted: -acodec libfaac -> aac"));
        QVERIFY(text.contains("adapted: trim: -ss 1 moved before -i"));
        QVERIFY(text.contains("encoder's last lines:")); // of the failed runs
        QVERIFY(text.contains("no_such_codec"));
    }

    void probes_data()
    {
        QTest::addColumn<QString>("source");
        // 0 marks a source whose probe has to fail; probes() derives the expected exit code and
        // bitmap state from it.
        QTest::addColumn<int>("seconds");
        QTest::newRow("sorenson") << "sorenson.flv" << 3;
        QTest::newRow("odd h264") << "odd h264.flv" << 2;
        QTest::newRow("under a second") << "short.flv" << 1;
        QTest::newRow("line break in the name") << "line\nbreak.flv" << 3;
        // The name holds a duration of one hour. Taken for the encoder's own line, it would give
        // 3600 instead of 3.
        QTest::newRow("a log line in the name") << "fake\n  Duration: 01:00:00.00, start.flv" << 3;
        QTest::newRow("audio only") << "audio.flv" << 0;
        QTest::newRow("corrupt") << "corrupt.flv" << 0;
        QTest::newRow("missing") << "nothing.flv" << 0;
    }

    void probes()
    {
        QFETCH(QString, source);
        QFETCH(int, seconds);
        const QString bitmap = m_sandbox.programFolder() + QStringLiteral("7.bmp");
        // A picture left from before must not count for this source.
        QFile old(bitmap);
        // Opening for writing empties the file, so a good picture from the previous row is gone
        // too. "BM old" has a bitmap's first two letters but is no whole bitmap, so the check
        // below passes for a good source just when the engine writes a new one.
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("BM old");
        // The engine is another process: the bytes must be out before it starts, and a later flush
        // from here could spoil its picture.
        old.close();

        EngineRun run(m_sandbox);
        run.writeHandOff(
            command(workCopy(m_sandbox),
                    " -i " + quoted(media(source)) + " \t-y -f image2 -t 0.001 " + quoted(bitmap)),
            true);
        run.start();
        QVERIFY(run.waitForExit());
        // The whole list is compared, so a probe may send no progress, just one ENGINE_DONE with
        // the length or 0.
        QCOMPARE(run.messages(), (QList<EngineProtocol::Message>{{ENGINE_DONE, seconds}}));
        QCOMPARE(run.exitCode() == 0, seconds > 0);
        // Works in both directions: a failed probe must not leave a whole bitmap behind either.
        QCOMPARE(BitmapCheck::isWholeBitmapFile(bitmap), seconds > 0);
        if (seconds > 0) {
            const QJsonObject picture = stream(probe(bitmap), QStringLiteral("video"));
            QCOMPARE(picture.value(QStringLiteral("codec_name")).toString(), QStringLiteral("bmp"));
            QVERIFY(picture.value(QStringLiteral("width")).toInt() >= 1);
        }
    }

private:
    // Held by reference, so the sandbox has to outlive the test object.
    TestSandbox& m_sandbox;
};

// With Q_OBJECT in a .cpp file, the .moc named after that file has to be included below the class.
REEL_TEST_MAIN(TestEngineConversions, QCoreApplication)
#include "tst_EngineConversions.moc"
