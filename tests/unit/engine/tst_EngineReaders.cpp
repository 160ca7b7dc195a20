// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/BitmapCheck.h"
#include "engine/EncoderList.h"
#include "engine/EncoderReport.h"
#include "engine/ProgressReader.h"
#include "tests/support/TestSandbox.h"

#include <QtEndian>
#include <QtTest>

// Checks the readers that turn encoder text and bitmap files into values: progress, input facts,
// the encoder list and whether a bitmap is complete. Most tests hand literal text to a parser and
// compare an optional, where empty means the text did not state the fact. ProgressReader and
// EncoderReport keep state between calls, so their tests feed pieces or lines in order and look at
// the result afterwards. The bitmap tests build their bytes with the helpers below and check them
// both in memory and as a file in the sandbox.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<FrameSize>)

namespace
{

// Two progress blocks as the encoder writes them, the first before anything was written.
const QByteArray kProgress = "frame=0\nout_time_us=N/A\nout_time=N/A\nprogress=continue\n"
                             "frame=30\nout_time_us=1200000\nprogress=continue\n"
                             "frame=60\nout_time_us=1900000\nprogress=continue\n"
                             "frame=90\nout_time_us=3040000\nprogress=end\n";

// What one reader gave over all its parts: the whole seconds it announced, in order, then its last
// time and end flag as they stood after the final part.
struct ProgressResult {
    QList<int> risen;
    std::optional<qint64> outTimeUs;
    bool ended = false;
};

// Each call starts a new reader, so state carries over between the parts of one list but never
// between two calls. That lets results for different splits be compared directly.
ProgressResult readInParts(const QList<QByteArray>& parts)
{
    ProgressReader reader;
    ProgressResult r;
    for (const QByteArray& part : parts)
        r.risen += reader.feed(part);
    r.outTimeUs = reader.outTimeUs();
    r.ended = reader.ended();
    return r;
}

// The headers of a bitmap of width x height, and pixelBytes of rows after them.
QByteArray bitmapOf(qint32 width, qint32 height, quint16 bits, qint64 pixelBytes)
{
    // 54 bytes are the 14-byte file header plus the 40-byte info header. Filling with zeros leaves
    // the fields not set below at 0, which for compression means plain rows. Since pixelBytes is
    // independent of the stated size, a header can claim far more rows than follow it.
    QByteArray b(54 + pixelBytes, '\0');
    b[0] = 'B';
    b[1] = 'M';
    // Bitmap fields are little-endian whatever the host, and some lie at offsets that are not
    // multiples of four, so they are written through qToLittleEndian instead of a struct.
    qToLittleEndian<quint32>(b.size(), b.data() + 2);
    // The pixel rows start right after the two headers, at byte 54.
    qToLittleEndian<quint32>(54, b.data() + 10);
    qToLittleEndian<quint32>(40, b.data() + 14);
    qToLittleEndian<qint32>(width, b.data() + 18);
    // The height is signed: a negative value means the rows are stored from the top down.
    qToLittleEndian<qint32>(height, b.data() + 22);
    qToLittleEndian<quint16>(1, b.data() + 26);
    qToLittleEndian<quint16>(bits, b.data() + 28);
    return b;
}

// A 24-bit bitmap of width x height with all of its rows.
QByteArray bitmap(qint32 width, qint32 height, quint16 bits = 24)
{
    // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
    // 3 words, so 12 bytes. The width is widened to 64 bits first so that the product with bits
    // can't overflow an int.
    const qint64 rowBytes = (qint64(qAbs(width)) * bits + 31) / 32 * 4;
    return bitmapOf(width, height, bits, rowBytes * qAbs(height));
}

} // namespace

class TestEngineReaders : public QObject
{
    Q_OBJECT

public:
    explicit TestEngineReaders(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void progressRisesOncePerSecond()
    {
        const ProgressResult r = readInParts({kProgress});
        // The times are 1.2, 1.9 and 3.04 s. The first announces 1, the second is still within
        // second 1, and the third announces 3; the skipped 2 is not made up for.
        QCOMPARE(r.risen, (QList<int>{1, 3}));
        QCOMPARE(r.outTimeUs, std::optional<qint64>(3040000));
        QVERIFY(r.ended);
    }

    void progressSplitAnywhere()
    {
        const ProgressResult whole = readInParts({kProgress});
        // Both ends are included, so an empty first part and an empty second part are tried as
        // well as every cut inside a line or a number.
        for (qsizetype at = 0; at <= kProgress.size(); ++at) {
            const ProgressResult r = readInParts({kProgress.left(at), kProgress.mid(at)});
            QCOMPARE(r.risen, whole.risen);
            QCOMPARE(r.outTimeUs, whole.outTimeUs);
            QCOMPARE(r.ended, whole.ended);
        }
        // One byte at a time, so the reader has to hold a line over many calls until its newline
        // arrives.
        QList<QByteArray> bytes;
        for (char c : kProgress)
            bytes.append(QByteArray(1, c));
        QCOMPARE(readInParts(bytes).risen, whole.risen);
        QCOMPARE(readInParts({kProgress + kProgress}).risen, whole.risen); // nothing rises twice
    }

    void progressPastTheIntRangeRisesOnce()
    {
        // The first time is 2147483646 s, one below the largest int. The other three lie beyond it
        // and are all held at 2147483647, so that value is announced once and not three times.
        const ProgressResult r = readInParts({"out_time_us=2147483646000000\n"
                                              "out_time_us=2147483648000000\n"
                                              "out_time_us=3000000000000000\n"
                                              "out_time_us=9223372036854775807\n"});
        QCOMPARE(r.risen, (QList<int>{2147483646, 2147483647}));
        // Only the announced seconds are limited to int; the microseconds keep their full 64-bit
        // value.
        QCOMPARE(r.outTimeUs, std::optional<qint64>(9223372036854775807));
    }

    void progressIgnoresWhatIsNoTime()
    {
        // A negative time is skipped like N/A. 999999 is a valid time but still in second 0, which
        // is not announced.
        const ProgressResult r = readInParts({"out_time_us=N/A\nout_time_us=-23000\nbogus\n"
                                              "out_time_us=999999\nout_time_us=2000000"});
        QVERIFY(r.risen.isEmpty()); // the last line has no end yet
        // The 2000000 on the unfinished line must not replace the last complete time.
        QCOMPARE(r.outTimeUs, std::optional<qint64>(999999));
        QVERIFY(!r.ended);
    }

    void durations_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<std::optional<double>>("seconds");
        QTest::newRow("plain") << QByteArray(
                                      "  Duration: 00:00:03.03, start: 0.000000, bitrate: 1 kb/s")
                               << std::optional<double>(3.03);
        // 1 x 3600 + 2 x 60 + 5.5 = 3725.5.
        QTest::newRow("hours") << QByteArray("  Duration: 01:02:05.50, start: 0.0")
                               << std::optional<double>(3725.5);
        QTest::newRow("n/a") << QByteArray("  Duration: N/A, start: 0.0")
                             << std::optional<double>();
        QTest::newRow("other") << QByteArray("  Stream #0:0: Video: flv1")
                               << std::optional<double>();
    }

    void durations()
    {
        QFETCH(QByteArray, line);
        QFETCH(std::optional<double>, seconds);
        const auto parsed = EncoderReport::parseDuration(line);
        // QCOMPARE leaves the test on a mismatch, so the dereference below is reached only when
        // parsed holds a value.
        QCOMPARE(parsed.has_value(), seconds.has_value());
        // Adding up hours, minutes and fractions in floating point may miss the literal by a tiny
        // amount, hence a tolerance and not equality.
        if (seconds)
            QVERIFY(qAbs(*parsed - *seconds) < 1e-9);
    }

    void videoSizes_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<std::optional<FrameSize>>("size");
        QTest::newRow("flv") << QByteArray("  Stream #0:0: Video: flv1, yuv420p, 320x240, 200 kb/s")
                             << std::optional<FrameSize>(FrameSize{320, 240});
        // The tag 0x31637661 also reads as digits, an x and digits, so a search for the first such
        // pattern would return it instead of 321x241.
        QTest::newRow("h264 with tag")
            << QByteArray("  Stream #0:0: Video: h264 (High) (avc1 / 0x31637661), "
                          "yuv420p(progressive), 321x241 [SAR 1:1 DAR 321:241], 25 fps")
            << std::optional<FrameSize>(FrameSize{321, 241});
        QTest::newRow("audio") << QByteArray("  Stream #0:1: Audio: mp3, 44100 Hz, stereo")
                               << std::optional<FrameSize>();
    }

    void videoSizes()
    {
        QFETCH(QByteArray, line);
        QFETCH(std::optional<FrameSize>, size);
        QCOMPARE(EncoderReport::parseVideoSize(line), size);
    }

    void frameRates_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<std::optional<double>>("rate");
        QTest::newRow("fps") << QByteArray(
                                    "  Stream #0:1: Video: flv1, yuv420p, 400x226, 200 kb/s, "
                                    "15 fps, 15 tbr, 1k tbn")
                             << std::optional<double>(15);
        // Optionals are compared with plain ==, so the parsed number must be exactly the double
        // that the literal 29.97 gives.
        QTest::newRow("decimal") << QByteArray(
                                        "  Stream #0:0: Video: h264, yuv420p, 320x240, 29.97 "
                                        "fps, 29.97 tbr, 1k tbn")
                                 << std::optional<double>(29.97);
        // With no fps entry the tbr value is used instead. The 1k tbn that follows is a time base
        // and not a rate.
        QTest::newRow("tbr only") << QByteArray(
                                         "  Stream #0:0: Video: flv1, yuv420p, 320x240, 25 tbr, "
                                         "1k tbn")
                                  << std::optional<double>(25);
        QTest::newRow("audio") << QByteArray("  Stream #0:1: Audio: mp3, 44100 Hz, stereo")
                               << std::optional<double>();
    }

    void frameRates()
    {
        QFETCH(QByteArray, line);
        QFETCH(std::optional<double>, rate);
        QCOMPARE(EncoderReport::parseFrameRate(line), rate);
    }

    void sampleAspects_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<std::optional<double>>("aspect");
        // The value comes from SAR and not from the DAR beside it. The two agree: 480 x 4/3 = 640,
        // and 640:360 is 16:9.
        QTest::newRow("anamorphic")
            << QByteArray("  Stream #0:0: Video: h264 (High), yuv420p(progressive), 480x360 "
                          "[SAR 4:3 DAR 16:9], 60 fps, 60 tbr, 1k tbn")
            << std::optional<double>(4.0 / 3);
        QTest::newRow("square") << QByteArray(
                                       "  Stream #0:0: Video: h264, yuv420p, 320x240 [SAR 1:1 "
                                       "DAR 4:3], 25 fps")
                                << std::optional<double>(1);
        // 0:1 is how the encoder writes an unknown aspect, so it must give no value; a 0 passed on
        // would shrink the width to nothing.
        QTest::newRow("unknown") << QByteArray(
                                        "  Stream #0:0: Video: vp6f, yuv420p, 320x240 [SAR 0:1 "
                                        "DAR 0:1], 25 fps")
                                 << std::optional<double>();
        QTest::newRow("not said") << QByteArray(
                                         "  Stream #0:0: Video: flv1, yuv420p, 320x240, 25 fps")
                                  << std::optional<double>();
    }

    void sampleAspects()
    {
        QFETCH(QByteArray, line);
        QFETCH(std::optional<double>, aspect);
        QCOMPARE(EncoderReport::parseSampleAspect(line), aspect);
    }

    void reportReadsOnlyTheFirstInput()
    {
        EncoderReport report;
        const QByteArray log =
            "[info] Input #0, flv, from 'a.flv':\n"
            "[info]   Metadata:\n"
            "[info]     duration        : 3\n"
            "[info]   Duration: 00:00:03.00, start: 0.000000, bitrate: 400 kb/s\n"
            "[info]   Stream #0:0: Audio: mp3, 44100 Hz, mono\n"
            "[info]   Stream #0:1: Video: flv1, yuv420p, 321x241, 25 fps\n"
            "[info] Stream mapping:\n"
            "[info] Output #0, mp4, to 'o.mp4':\n"
            "[info]   Stream #0:0: Video: h264, yuv420p, 176x144 [SAR 1:1 DAR 11:9]\n";
        // The text ends in a newline, so split also yields an empty tenth piece. The count of 9
        // expected below leaves it out.
        for (const QByteArray& line : log.split('\n'))
            report.addLine(line);
        QCOMPARE(report.inputSeconds(), std::optional<double>(3.0));
        // The output's video line further down says 176x144, so reading on past the input section
        // would give the wrong size.
        QCOMPARE(report.inputVideoSize(), std::optional<FrameSize>(FrameSize{321, 241}));
        QCOMPARE(report.inputFrameRate(), std::optional<double>(25));
        QCOMPARE(report.inputSampleAspect(), std::nullopt); // the output's is not the source's
        QCOMPARE(report.lastLines().size(), qMin<qsizetype>(9, EncoderReport::kKeptLines));
        // These lines carry no tag and state no fact, yet they are still kept as recent lines,
        // pushing out the oldest once the limit is reached.
        for (int i = 0; i < 40; ++i)
            report.addLine("line " + QByteArray::number(i));
        QCOMPARE(report.lastLines().size(), EncoderReport::kKeptLines);
        QCOMPARE(report.lastLines().last(), QByteArray("line 39"));
    }

    // What a file's metadata makes the encoder print, keys and values with line breaks, as
    // the encoder's log shows them: lines of its own that carry no tag, and tagged entries
    // that look like facts.
    void reportTakesNoFactFromAFilesMetadata_data()
    {
        QTest::addColumn<QByteArray>("metadata");
        QTest::newRow("a key's line break")
            << QByteArray("[info]     x\n"
                          "  Duration: 00:00:01.00, start: 0.000000, bitrate: 1 kb/s\n"
                          "    Stream #0:0: Video: flv1, yuv420p, 64x1000, 25 fps\n"
                          "y: 1\n");
        QTest::newRow("a value's line break")
            << QByteArray("[info]     z               : 1\n"
                          "                    :   Duration: 99:59:56.00, start: 0.0\n"
                          "                    :   Stream #0:0: Video: flv1, 64x1000, 25 fps\n");
        // These entries do carry the tag. They differ from the real lines in their deeper indent
        // and the ": 1" at the end.
        QTest::newRow("a key shaped like a fact")
            << QByteArray("[info]       Duration: 00:00:01.00, start: 0.000000: 1\n"
                          "[info]     Stream #0:0: Video: flv1, 64x1000, 9 fps: 1\n");
    }
    void reportTakesNoFactFromAFilesMetadata()
    {
        QFETCH(QByteArray, metadata);
        // The metadata stands ahead of the real lines, as it does in a real log. A reader that
        // took the first match would report 1 s and 64x1000 for the first row.
        const QByteArray log =
            "[info] Input #0, flv, from 'evil.flv':\n"
            "[info]   Metadata:\n" +
            metadata +
            "[info]     encoder         : Lavf59.27.100\n"
            "[info]   Duration: 00:00:03.03, start: 0.000000, bitrate: 505 kb/s\n"
            "[info]   Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\n"
            "[info]   Stream #0:1: Video: flv1, yuv420p, 320x240, 200 kb/s, 25 "
            "fps, 25 tbr, 1k tbn\n";
        EncoderReport report;
        for (const QByteArray& line : log.split('\n'))
            report.addLine(line);
        QCOMPARE(report.inputSeconds(), std::optional<double>(3.03));
        QCOMPARE(report.inputVideoSize(), std::optional<FrameSize>(FrameSize{320, 240}));
        QCOMPARE(report.inputFrameRate(), std::optional<double>(25));
    }

    void encoderListing()
    {
        // The legend lines start with the same flag column as real entries, so a parser that
        // ignored the dashed line would return "=" as an encoder name.
        const QByteArray listing = "Encoders:\n V..... = Video\n A..... = Audio\n ------\n"
                                   " V....D libx264              libx264 H.264\n"
                                   " V..... libxvid              libxvidcore MPEG-4 part 2\n"
                                   " A..... aac                  AAC (Advanced Audio Coding)\n";
        const QSet<QByteArray> names = EncoderList::parseListing(listing);
        QCOMPARE(names, (QSet<QByteArray>{"libx264", "libxvid", "aac"}));
        const QByteArray cache = EncoderList::formatCache("key", names);
        QCOMPARE(EncoderList::parseCache(cache, "key"), std::optional<QSet<QByteArray>>(names));
        // The key ties a cache to what it was made for, so a cache under another key counts as no
        // cache at all.
        QVERIFY(!EncoderList::parseCache(cache, "other key"));
        // A cache cut short, as by an interrupted write, must be refused whole and not read as a
        // shorter list.
        QVERIFY(!EncoderList::parseCache(cache.left(cache.size() - 3), "key"));
    }

    void bitmaps_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("whole");
        // Two rows of 12 bytes after 54 bytes of headers make 78. Two rows of 9 unpadded bytes
        // would make only 72.
        QTest::newRow("3x2") << bitmap(3, 2) << true;
        QTest::newRow("1x1 32 bit") << bitmap(1, 1, 32) << true;
        QTest::newRow("top-down") << bitmap(3, -2) << true;
        QTest::newRow("rows missing") << bitmap(3, 2).chopped(1) << false;
        // With no width the rows are 0 bytes, so the 54-byte file matches its own header. The size
        // check passes, and only a check of the width itself can refuse it.
        QTest::newRow("zero width") << bitmap(0, 2) << false;
        QTest::newRow("zero height") << bitmap(3, 0) << false;
        // The length fits 7 bits per pixel too (4 bytes a row, 8 in all), so the depth has to be
        // refused by value.
        QTest::newRow("odd bit depth") << bitmap(3, 2, 7) << false;
        QTest::newRow("not a bitmap") << QByteArray("PK") + bitmap(3, 2).mid(2) << false;
        // 20 bytes end in the middle of the width field at offset 18, so the length must be
        // checked before any field is read.
        QTest::newRow("header only") << bitmap(3, 2).left(20) << false;
        QTest::newRow("empty") << QByteArray() << false;
        // Row bytes times height past the 64-bit range, which once wrapped round to "whole".
        QTest::newRow("forged size, few rows") << bitmapOf(INT_MAX, INT_MAX, 32, 64) << false;
    }

    void bitmaps()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, whole);
        // The first form needs only the leading 54 bytes and the full size, so the rows themselves
        // need not be loaded. For shorter input, left returns what there is.
        QCOMPARE(BitmapCheck::isWholeBitmap(file.left(54), file.size()), whole);
        const QString path = m_sandbox.root() + QStringLiteral("/probe.bmp");
        QFile out(path);
        // All rows share this path, so the old contents must go: bytes left from a longer bitmap
        // could make a short one look whole.
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(file);
        // Closing flushes the buffered bytes; without it the check below could see a file that is
        // still too short.
        out.close();
        QCOMPARE(BitmapCheck::isWholeBitmapFile(path), whole);
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEngineReaders, QCoreApplication)
#include "tst_EngineReaders.moc"
