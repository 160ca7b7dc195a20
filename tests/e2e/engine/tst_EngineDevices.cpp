// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QFile>
#include <QtTest>

using namespace EngineHarness;
using EngineProtocol::ENGINE_DONE;

namespace
{

// One output format as the window writes its options, and what its file must be.
struct DeviceFormat {
    // Serves as the row's title and in the table of results. It points at a string literal, so
    // copies of the struct can share it.
    const char* name;
    // Has to begin and end with a space, since convert() sets it straight between the two quoted
    // paths.
    QByteArray options; // between the input and the quoted output
    const char* extension;
    // Left as {} it is invalid, and deviceFiles() then expects the source's own size.
    QSize size;
    QString profile; // as ffprobe names it; empty: not checked (H.263 has none)
    int level;       // H.264 only; 0: not checked
    double wideRate; // frame rate from the 60 fps source
    // From the 25 fps source. Formats without -r expect 25 here, so a low rate is not raised;
    // those with -r have the same value in both fields.
    double classicRate;
    QString wideBands; // "none", "top/bottom" or "left/right"
    QString classicBands;
};

// bandsOf() returns these same values and the test compares them as text, so expectation and
// measurement have to share them. Its "unclear" equals none of the three, so it fails the row.
const QString kNone = QStringLiteral("none");
const QString kTopBottom = QStringLiteral("top/bottom");
const QString kLeftRight = QStringLiteral("left/right");

// Every device format at its default size, the other sizes that show a rule, General MP4 Video
// both ways, and 3GP with each codec.
QList<DeviceFormat> formats()
{
    // Ends without a space, and audio begins with one, so " -s 320x240" fits between them or can
    // be left out.
    const QByteArray xvid = " -f mp4 -vcodec libxvid -b 1024k -bufsize 2500k -maxrate 2500k -g 250 "
                            "-threads auto";
    const QByteArray audio = " -acodec libfaac -ac 2 -ab 128k ";
    const QString simple = QStringLiteral("Simple Profile");
    const QString baseline = QStringLiteral("Constrained Baseline");
    const QString main = QStringLiteral("Main");
    // 30000/1001 is 29.97003, the exact rate behind "-r 29.97". The 3GP rate, 14.985, is half of
    // 29.97.
    const double ntsc = 30000.0 / 1001;
    const double threeGpRate = 14.985;
    // The order counts: tests below take entries 2 and 6 by index. Bands follow from the shapes:
    // 640x360 in 320x240 becomes 320x180 with 30 black rows above and below, while 320x240 in
    // 480x320 becomes about 427x320 with bands left and right. "Original" has no -s and keeps 60
    // fps; entries with -s but no -r expect 30 from the same source.
    return {
        {"iPod (MPEG4) 320x240",
         xvid + " -s 320x240" + audio,
         "mp4",
         {320, 240},
         simple,
         0,
         30,
         25,
         kTopBottom,
         kNone},
        {"iPod (MPEG4) 640x352",
         xvid + " -s 640x352" + audio,
         "mp4",
         {640, 352},
         simple,
         0,
         30,
         25,
         kNone,
         kLeftRight},
        {"iPod (H.264) 320x240",
         " -f mp4 -vcodec libx264 -level 13 -b 576k -bt 576k -bufsize 2000k -maxrate 768k -g 250 "
         "-coder 0 -threads auto -s 320x240" +
             audio,
         "mp4",
         {320, 240},
         baseline,
         13,
         30,
         25,
         kTopBottom,
         kNone},
        {"iPhone (MPEG4) 480x320",
         xvid + " -s 480x320" + audio,
         "mp4",
         {480, 320},
         simple,
         0,
         30,
         25,
         kTopBottom,
         kLeftRight},
        {"iPhone (H.264) 480x320",
         " -f mp4 -vcodec libx264 -level 13 -b 768k -bt 768k -bufsize 2000k -maxrate 768k -g 250 "
         "-coder 0 -threads auto -s 480x320" +
             audio,
         "mp4",
         {480, 320},
         baseline,
         21, // raised from the designed 1.3, which this frame size exceeds
         30,
         25,
         kTopBottom,
         kLeftRight},
        {"iPhone (H.264) 640x480",
         " -f mp4 -vcodec libx264 -level 30 -b 1024k -bt 1024k -bufsize 10000k -maxrate 10000k -g "
         "300 -coder 0 -threads auto -s 640x480" +
             audio,
         "mp4",
         {640, 480},
         baseline,
         30,
         30,
         25,
         kTopBottom,
         kNone},
        {"PSP (MP4-AVC) 480x272",
         " -f mp4 -vcodec libx264 -level 21 -s 480x272 -b 768k -bt 768k -bufsize 4000k -maxrate "
         "4000k -g 250 -coder 1 -acodec libfaac -ac 2 -ab 128k ",
         "mp4",
         {480, 272},
         main,
         21,
         30,
         25,
         kNone,
         kLeftRight},
        {"PSP (MP4-AVC) 320x240",
         " -f mp4 -vcodec libx264 -level 13 -s 320x240 -r 29.97 -b 768k -bt 768k -bufsize 768k "
         "-maxrate 768k -g 250 -coder 1 -acodec libfaac -ac 2 -ar 48000 -ab 128k ",
         "mp4",
         {320, 240},
         main,
         13,
         ntsc,
         ntsc,
         kTopBottom,
         kNone},
        {"PSP (MP4) 320x240",
         " -f mp4 -vcodec libxvid -s 320x240 -r 29.97 -b 1024k -bufsize 2500k -maxrate 2500k -g "
         "250 -acodec libfaac -ac 2 -ar 24000 -ab 128k ",
         "mp4",
         {320, 240},
         simple,
         0,
         ntsc,
         ntsc,
         kTopBottom,
         kNone},
        {"General MP4 Video, Original", xvid + audio, "mp4", {}, simple, 0, 60, 25, kNone, kNone},
        {"General MP4 Video, Custom 400x400",
         xvid + " -s 400x400" + audio,
         "mp4",
         {400, 400},
         simple,
         0,
         30,
         25,
         kTopBottom,
         kTopBottom},
        {"3GPP (MPEG4) 176x144",
         " -f 3gp -vcodec mpeg4 -r 14.985 -b 512k -bt 612k -s 176x144 -acodec libamr_nb -ac 1 "
         "-ab 10.2k -ar 8000 ",
         "3gp",
         {176, 144},
         simple,
         0,
         threeGpRate,
         threeGpRate,
         kTopBottom,
         kTopBottom},
        {"3GPP2 (H.263) 320x240",
         " -f 3g2 -vcodec h263 -r 14.985 -b 512k -bt 612k -s 320x240 -acodec libfaac -ac 2 -ab "
         "48k -ar 22050 ",
         "3g2",
         {352, 288},
         QString(),
         0,
         threeGpRate,
         threeGpRate,
         kTopBottom,
         kTopBottom},
    };
}

// ffprobe gives rates as fractions: "30000/1001" becomes 29.97003. Text without exactly one slash,
// or with a zero denominator as in "0/0", gives 0, which no format expects.
double rate(const QString& fraction)
{
    const QStringList parts = fraction.split(QLatin1Char('/'));
    if (parts.size() != 2 || parts[1].toDouble() == 0)
        return 0;
    return parts[0].toDouble() / parts[1].toDouble();
}

QByteArray runTool(const QString& program, const QStringList& arguments)
{
    QProcess p;
    // With the null device as input, ffmpeg cannot wait for keys or swallow what is typed at the
    // terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    // waitForFinished also returns false when the program did not start. Timeout, failed start and
    // nonzero exit code all become an empty array, which edgeLuma() notices by its length.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

int bFrames(const QString& path)
{
    // Asks ffprobe for the picture type of each video frame, I, P or B, without the section names,
    // so that the lines can be counted by their text.
    const QByteArray types = runTool(
        QStringLiteral(REEL_FFPROBE_PATH),
        {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-select_streams"),
         QStringLiteral("v"), QStringLiteral("-show_entries"), QStringLiteral("frame=pict_type"),
         QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    return int(types.split('\n').count("B"));
}

// Mean luma (0 black .. 255 white) of the outer 3% of the frame on each side, in the middle
// third along that side (so a band across the frame does not count for the sides it ends on),
// read from the frame at one second.
struct Edges {
    // -1 means not measured. bandsOf() takes it for neither dark nor bright, so a frame that could
    // not be read ends as "unclear" and not as black.
    double top = -1, bottom = -1, left = -1, right = -1;
};

Edges edgeLuma(const QString& path, const QSize& size)
{
    // The sources last two seconds, so there is a frame at one second. It arrives as one byte per
    // pixel, row by row, with no header or padding, which the index y * w + x below relies on.
    const QByteArray gray = runTool(
        ffmpeg(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-ss"),
                   QStringLiteral("1"), QStringLiteral("-i"), path, QStringLiteral("-frames:v"),
                   QStringLiteral("1"), QStringLiteral("-f"), QStringLiteral("rawvideo"),
                   QStringLiteral("-pix_fmt"), QStringLiteral("gray"), QStringLiteral("pipe:1")});
    const int w = size.width(), h = size.height();
    Edges e;
    // A 320x240 frame has to be 76800 bytes. With another length the index below would point at
    // the wrong pixels or past the end, so the sides stay at -1.
    if (w <= 0 || gray.size() != qsizetype(w) * h)
        return e;
    // x1 and y1 are exclusive. The cast to quint8 matters where char is signed: white, 255, would
    // otherwise count as -1.
    auto mean = [&](int x0, int y0, int x1, int y1) {
        double sum = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                sum += quint8(gray[qsizetype(y) * w + x]);
        return sum / (double(x1 - x0) * (y1 - y0));
    };
    // 7 rows and 9 columns at 320x240. The strip has to be thinner than the bands it looks for: a
    // 4:3 picture in 176x144 leaves 6 black rows on each side, and the strip there is 4. The
    // minimum of 2 keeps tiny frames from giving an empty strip.
    const int rows = qMax(2, h * 3 / 100), columns = qMax(2, w * 3 / 100);
    // At 320x240 this covers columns 106 to 212 of rows 0 to 6.
    e.top = mean(w / 3, 0, 2 * w / 3, rows);
    e.bottom = mean(w / 3, h - rows, 2 * w / 3, h);
    e.left = mean(0, h / 3, columns, 2 * h / 3);
    e.right = mean(w - columns, h / 3, w, 2 * h / 3);
    return e;
}

// The sources have a white border, so an edge of the picture is bright and a band is black.
QString bandsOf(const Edges& e)
{
    // From 60 to 150 a side is neither dark nor bright. The gap keeps a strip that is half band
    // and half white border, about 127, from counting as one of them.
    auto dark = [](double luma) { return luma >= 0 && luma < 60; };
    auto bright = [](double luma) { return luma > 150; };
    // Opposite sides have to agree and the other two have to be bright. One dark side alone, or
    // black on all four, falls through to "unclear".
    if (dark(e.top) && dark(e.bottom) && bright(e.left) && bright(e.right))
        return kTopBottom;
    if (dark(e.left) && dark(e.right) && bright(e.top) && bright(e.bottom))
        return kLeftRight;
    if (bright(e.top) && bright(e.bottom) && bright(e.left) && bright(e.right))
        return kNone;
    return QStringLiteral("unclear");
}

} // namespace

// Lets a DeviceFormat travel through the test's data columns and QFETCH. The macro has to stand at
// global scope after the complete type, hence below the namespace.
Q_DECLARE_METATYPE(DeviceFormat)

// Device files through the real engine: H.264 profile, frame rate and picture shape, read
// back with ffprobe from what the engine wrote.
class TestEngineDevices : public QObject
{
    Q_OBJECT

public:
    explicit TestEngineDevices(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString media(const QString& name) const
    {
        return m_sandbox.root() + QStringLiteral("/media/") + name;
    }
    QString output(const QString& name) const
    {
        return m_sandbox.root() + QStringLiteral("/out/") + name;
    }

    static QStringList source(const char* size, int rate, int border, const QStringList& codec)
    {
        // The callers draw a border of a tenth of the height, 36 of 360 or 24 of 240. Scaled to
        // 320x180 it is still 18 pixels, wider than the strip edgeLuma() measures, so the edge of
        // the picture reads as white whatever testsrc shows inside.
        return QStringList{
                   QStringLiteral("-f"),
                   QStringLiteral("lavfi"),
                   QStringLiteral("-i"),
                   QStringLiteral("testsrc=size=%1:rate=%2").arg(QLatin1String(size)).arg(rate),
                   QStringLiteral("-f"),
                   QStringLiteral("lavfi"),
                   QStringLiteral("-i"),
                   QStringLiteral("sine=frequency=440"),
                   QStringLiteral("-t"),
                   QStringLiteral("2"),
                   QStringLiteral("-vf"),
                   QStringLiteral("drawbox=color=white:t=%1").arg(border)} +
               codec + QStringList{QStringLiteral("-c:a"), QStringLiteral("libmp3lame")};
    }

    // Converts through the engine and checks the run itself; the file's path.
    QString convert(const QString& sourceName, const DeviceFormat& format, const QString& tag)
    {
        // The tag names the result and has to differ between calls, or a later file would replace
        // an earlier one. An empty return tells the caller that the run did not end with exit code
        // 0 and a single ENGINE_DONE of 0.
        const QString out =
            output(QStringLiteral("%1.%2").arg(tag, QLatin1String(format.extension)));
        EngineRun run(m_sandbox);
        run.writeHandOff(command(workCopy(m_sandbox), " -y -i " + quoted(media(sourceName)) +
                                                          format.options + quoted(out)),
                         false);
        run.start();
        if (!run.waitForExit())
            return {};
        // The output check that decides "Done" accepts the file with the added options.
        if (run.exitCode() != 0 || run.values(ENGINE_DONE) != QList<int>{0})
            return {};
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(install(m_sandbox));
        QDir().mkpath(m_sandbox.root() + QStringLiteral("/media"));
        QDir().mkpath(m_sandbox.root() + QStringLiteral("/out"));
        const QStringList sorenson{QStringLiteral("-c:v"), QStringLiteral("flv")};
        // 16:9 at 60 fps, against 4:3 at 25 fps below: the first calls for a lower rate and for
        // bands in a 4:3 frame, the second keeps its rate and fills such a frame.
        QVERIFY(
            makeMedia(media(QStringLiteral("wide60.flv")), source("640x360", 60, 36, sorenson)));
        QVERIFY(
            makeMedia(media(QStringLiteral("classic25.flv")), source("320x240", 25, 24, sorenson)));
        // 16:9 shown from 4:3 pixels: only its sample aspect says it is wide.
        QVERIFY(makeMedia(media(QStringLiteral("anamorphic60.flv")),
                          source("480x360", 60, 36,
                                 {QStringLiteral("-c:v"), QStringLiteral("libx264"),
                                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"),
                                  QStringLiteral("-aspect"), QStringLiteral("16:9")})));
        // Flash screen video: RGB pictures, which the encoder would keep as 4:4:4.
        QVERIFY(makeMedia(
            media(QStringLiteral("screen25.flv")),
            source("320x240", 25, 24, {QStringLiteral("-c:v"), QStringLiteral("flashsv")})));
        // Eight columns, in the order in which deviceFiles() fills its rows; cleanupTestCase()
        // prints them all together.
        m_table << QStringLiteral("| Format | Source | Profile | Level | B-frames | fps | Size | "
                                  "Bands (top/bottom/left/right luma) |")
                << QStringLiteral("|---|---|---|---|---|---|---|---|");
    }

    void deviceFiles_data()
    {
        QTest::addColumn<DeviceFormat>("format");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QSize>("sourceSize");
        QTest::addColumn<double>("fps");
        QTest::addColumn<QString>("bands");
        // Two rows for each format. The rows hold copies, so the temporary list may go when the
        // loop ends.
        for (const DeviceFormat& f : formats()) {
            QTest::addRow("%s, 16:9 60 fps", f.name)
                << f << QStringLiteral("wide60.flv") << QSize(640, 360) << f.wideRate
                << f.wideBands;
            QTest::addRow("%s, 4:3 25 fps", f.name)
                << f << QStringLiteral("classic25.flv") << QSize(320, 240) << f.classicRate
                << f.classicBands;
        }
        // The same bands as the square-pixel 16:9 source.
        const DeviceFormat ipod = formats().at(2);
        // 480 pixels at a sample aspect of 4/3 show as 640, so this is a 640x360 picture again and
        // expects the rate and bands of the wide source.
        QTest::addRow("%s, anamorphic 16:9 60 fps", ipod.name)
            << ipod << QStringLiteral("anamorphic60.flv") << QSize(480, 360) << 30.0 << kTopBottom;
        // Entry 6 expects the Main profile and entry 2 Constrained Baseline, so both meet the RGB
        // source. A 4:4:4 result would need another H.264 profile and fail the comparison.
        const DeviceFormat psp = formats().at(6);
        for (const DeviceFormat& f : {ipod, psp})
            QTest::addRow("%s, 4:3 25 fps screen video", f.name)
                << f << QStringLiteral("screen25.flv") << QSize(320, 240) << f.classicRate
                << f.classicBands;
    }

    void deviceFiles()
    {
        QFETCH(DeviceFormat, format);
        QFETCH(QString, source);
        QFETCH(QSize, sourceSize);
        QFETCH(double, fps);
        QFETCH(QString, bands);

        // The counter runs on across the rows, giving f1.mp4, f2.mp4 and so on, so no row can pass
        // on the file of another.
        const QString out = convert(source, format, QStringLiteral("f%1").arg(++m_files));
        QVERIFY2(!out.isEmpty(), "the engine did not report the conversion as done");
        const QJsonObject info = probe(out);
        const QJsonObject video = stream(info, QStringLiteral("video"));
        QVERIFY(!video.isEmpty());
        // Read from the file and not from the format, because edgeLuma() needs the real size even
        // when it is not the expected one.
        const QSize size(video.value(QStringLiteral("width")).toInt(),
                         video.value(QStringLiteral("height")).toInt());
        const QString profile = video.value(QStringLiteral("profile")).toString();
        const int level = video.value(QStringLiteral("level")).toInt();
        const double written = rate(video.value(QStringLiteral("avg_frame_rate")).toString());
        const int bCount = bFrames(out);
        const Edges edges = edgeLuma(out, size);
        const QString found = bandsOf(edges);
        // Added before the comparisons, because a failed QCOMPARE returns, and a row with a
        // mismatch should still show in the table. The first arg() fills %1 to %3 in one step;
        // each later call fills the lowest marker left, so the order of calls is the order of
        // columns.
        m_table << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 | %7x%8 | %9 (%10/%11/%12/%13) |")
                       .arg(QLatin1String(format.name), source,
                            profile.isEmpty() ? QStringLiteral("-") : profile)
                       .arg(level)
                       .arg(bCount)
                       .arg(written, 0, 'f', 3)
                       .arg(size.width())
                       .arg(size.height())
                       .arg(found)
                       .arg(edges.top, 0, 'f', 0)
                       .arg(edges.bottom, 0, 'f', 0)
                       .arg(edges.left, 0, 'f', 0)
                       .arg(edges.right, 0, 'f', 0);

        // "Original" sets no size, so it is held to the source's: 640x360 or 320x240.
        QCOMPARE(size, format.size.isValid() ? format.size : sourceSize);
        if (!format.profile.isEmpty())
            QCOMPARE(profile, format.profile);
        if (format.level != 0)
            QCOMPARE(level, format.level);
        // Main allows B-frames; Baseline and MPEG-4 Simple have none.
        if (format.profile != QLatin1String("Main"))
            QCOMPARE(bCount, 0);
        // Narrow enough to tell 29.97 from 30, wide enough to take 29.97 for 30000/1001.
        QVERIFY2(qAbs(written - fps) < 0.01, qPrintable(QString::number(written)));
        QCOMPARE(found, bands);
        QVERIFY2(qAbs(duration(info) - 2.0) <= 0.15, qPrintable(QString::number(duration(info))));
    }

    // Looks for lines that the conversions in deviceFiles() left in the log, so it has to stay
    // declared after that test.
    void logTellsWhatWasAdded()
    {
        QFile log(m_sandbox.documentsFolder() + QStringLiteral("kodex.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("adapted: -coder 0: -profile:v baseline -pix_fmt yuv420p added"));
        QVERIFY(text.contains("adapted: -coder 1: -profile:v main -pix_fmt yuv420p added"));
        QVERIFY(text.contains("adapted: frame rate 60 -> 30"));
        QVERIFY(text.contains("adapted: video filter fps=30 added"));
        QVERIFY(text.contains("adapted: -s 320x240 removed"));
        // Half of 640x360 is 320x180, and (240 - 180) / 2 = 30 is the offset from the top. The
        // filter now sets the frame size, which is why the -s option is gone.
        QVERIFY(
            text.contains("adapted: video filter scale=320:180,pad=320:240:0:30,setsar=1 added"));
        // The first conversion of a source reads it; later ones remember what was read.
        QVERIFY2(text.contains("source: 640x360, 60 fps, sample aspect 1\n"), text.constData());
        // The line break that ends the pattern above keeps it from matching a "(remembered)" line,
        // so the two checks find different lines.
        QVERIFY(text.contains("source: 640x360, 60 fps, sample aspect 1 (remembered)\n"));
        // Shown as 16:9, 480x360 pixels have a sample aspect of 1.77778 / 1.33333 = 1.33333.
        QVERIFY(text.contains("source: 480x360, 60 fps, sample aspect 1.33333\n"));
    }

    // As the window works: a source is probed when it is listed, then converted.
    void aProbedSourceIsNotReadAgain()
    {
        // A new name that no earlier test converted, so what the conversion below remembers has to
        // come from the probe.
        const QString source = media(QStringLiteral("listed.flv"));
        QVERIFY(QFile::copy(media(QStringLiteral("wide60.flv")), source));
        EngineRun probeRun(m_sandbox);
        probeRun.writeHandOff(
            command(workCopy(m_sandbox), " -i " + quoted(source) + " \t-y -f image2 -t 0.001 " +
                                             quoted(m_sandbox.programFolder() + "1.bmp")),
            true);
        probeRun.start();
        QVERIFY(probeRun.waitForExit());
        // A probe answers with the length in whole seconds, here 2, where a conversion answers 0.
        QCOMPARE(probeRun.values(ENGINE_DONE), QList<int>{2});

        const DeviceFormat ipod = formats().at(2);
        const QString out = convert(QStringLiteral("listed.flv"), ipod, QStringLiteral("listed"));
        QVERIFY(!out.isEmpty());
        QFile log(m_sandbox.documentsFolder() + QStringLiteral("kodex.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        // The log also holds the entries of earlier tests, with the same "(remembered)" line.
        // Cutting at the last "] conversion" leaves the run just made.
        const QByteArray last = text.mid(text.lastIndexOf("] conversion"));
        QVERIFY2(last.contains("source: 640x360, 60 fps, sample aspect 1 (remembered)\n"),
                 last.constData());
        // Remembered facts have to steer the conversion as freshly read ones do: 60 fps is still
        // lowered to 30.
        QVERIFY(last.contains("video filter fps=30 added"));
    }

    // Qt Test calls this after the last test function, also when some failed. noquote() keeps
    // quotation marks out of the table lines.
    void cleanupTestCase()
    {
        // The table of what came out, for the reader of the test log.
        for (const QString& line : std::as_const(m_table))
            qInfo().noquote() << line;
    }

private:
    // Held by reference, so the sandbox has to outlive this object; the members below keep their
    // values from one data row to the next.
    TestSandbox& m_sandbox;
    int m_files = 0;
    QStringList m_table;
};

REEL_TEST_MAIN(TestEngineDevices, QCoreApplication)
#include "tst_EngineDevices.moc"
