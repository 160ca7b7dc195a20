// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/CommandLine.h"
#include "profiles/CommandBuilders.h"
#include "profiles/ConversionSettings.h"
#include "profiles/JobRow.h"
#include "tests/support/CommandCases.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

namespace
{

const QString kEncoder = QStringLiteral("C:\\Docs\\mp22.dll");
const QString kSource = QStringLiteral("C:\\In\\clip.flv");
const QString kOutput = QStringLiteral("C:\\Out\\clip.out");
// The quoted form of kEncoder and kSource with the fixed options between them. It has to change
// together with those two constants, because the expected commands are put together from it, and
// its length marks the place where trim options go.
const QByteArray kHead = "\"C:\\Docs\\mp22.dll\" -y -i \"C:\\In\\clip.flv\"";
const QByteArray kQuotedOutput = "\"C:\\Out\\clip.out\"";

// Builds through the dispatching entry point with the fixed paths, so the result can be compared
// with kHead, the expected options and kQuotedOutput joined together. Without a row the job is
// untrimmed.
QByteArray build(const ConversionSettings& settings, const JobRow& row = kUntrimmed)
{
    return buildConversionCommand(settings, row, kEncoder, kSource, kOutput);
}

} // namespace

// Compares whole encoder command lines byte for byte, since the order of options and the blanks
// between them are part of the result. The data-driven tests list settings next to the option text
// they must give, and the later tests cross settings with sizes, trims or paths and check one
// property across the builders. Most go through buildConversionCommand; the device format test
// calls the MP4 builder directly, and the dispatch test ties the two ways together.
class TestCommandBuilders : public QObject
{
    Q_OBJECT

public:
    explicit TestCommandBuilders(TestSandbox&) {}

private Q_SLOTS:
    void workedExamples_data();
    void workedExamples();
    void mp4DeviceFormats_data();
    void mp4DeviceFormats();
    void familyBuilders_data();
    void familyBuilders();
    void mpegRateBands_data();
    void mpegRateBands();
    void sizeLimitsReachEveryBuilderThatReadsTheEdits();
    void trimFollowsTheQuotedInputInEveryBuilder();
    void dispatchByOutputType();
    void pathsComeBackWholeFromTheSplit_data();
    void pathsComeBackWholeFromTheSplit();
};

// These rows spell out the complete command, paths included, so they also hold if kHead or
// kQuotedOutput were wrong.
void TestCommandBuilders::workedExamples_data()
{
    QTest::addColumn<ConversionSettings>("settings");
    QTest::addColumn<JobRow>("row");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QByteArray>("command");
    QTest::newRow("iPod (MPEG4) defaults")
        << settingsOf(4, 0, 3, "320", "240", "1024 kbits/s", 1) << kUntrimmed
        << QStringLiteral("C:\\Out\\clip.mp4")
        << QByteArray("\"C:\\Docs\\mp22.dll\" -y -i \"C:\\In\\clip.flv\" -f mp4 -vcodec libxvid "
                      "-b 1024k -bufsize 2500k -maxrate 2500k -g 250 -threads auto -s 320x240 "
                      "-acodec libfaac -ac 2 -ab 128k \"C:\\Out\\clip.mp4\"");
    // The row is 120 long, starts at 30 and ends at 90, so the trim reads -ss 30 -t 60: the second
    // number is a length, 90 - 30, and not the end position.
    QTest::newRow("PSP (MP4-AVC) 320x240 trimmed")
        << settingsOf(4, 4, 3, "320", "240", "512 kbits/s", 1)
        << JobRow{QStringLiteral("120"), QStringLiteral("30"), QStringLiteral("90")}
        << QStringLiteral("C:\\Out\\clip.mp4")
        << QByteArray("\"C:\\Docs\\mp22.dll\" -y -i \"C:\\In\\clip.flv\" -ss 30 -t 60 -f mp4 "
                      "-vcodec libx264 -level 13 -s 320x240 -r 29.97 -b 512k -bt 512k -bufsize "
                      "512k -maxrate 512k -g 250 -coder 1 -acodec libfaac -ac 2 -ar 48000 -ab "
                      "128k \"C:\\Out\\clip.mp4\"");
    // The edits hold 320x240, yet no -s appears, because frame size 1 of this type does not read
    // them. The rate tolerance is 2000 + 200.
    QTest::newRow("MPEG2 2000")
        << settingsOf(1, 1, 1, "320", "240", "2000 kbits/s", 1) << kUntrimmed
        << QStringLiteral("C:\\Out\\clip.mpg")
        << QByteArray("\"C:\\Docs\\mp22.dll\" -y -i \"C:\\In\\clip.flv\" -vcodec mpeg2video -b "
                      "2000k -bt 2200k -ac 2 \"C:\\Out\\clip.mpg\"");
}

void TestCommandBuilders::workedExamples()
{
    QFETCH(ConversionSettings, settings);
    QFETCH(JobRow, row);
    QFETCH(QString, output);
    QFETCH(QByteArray, command);
    // Calls the builder itself instead of build(), because each row brings its own output path
    // with the extension of its type.
    QCOMPARE(buildConversionCommand(settings, row, kEncoder, kSource, output), command);
}

// Every device format, every PSP frame size and the iPhone (H.264) rate switch. The PSP rows
// carry edits that disagree with the entry: the builder must not read them.
void TestCommandBuilders::mp4DeviceFormats_data()
{
    QTest::addColumn<ConversionSettings>("settings");
    QTest::addColumn<QByteArray>("options"); // null: the empty command
    // A null options pointer becomes a null byte array, which the test tells apart with isNull()
    // and takes as "no command at all". The other option texts begin and end with a blank, so they
    // fit between kHead and the quoted output unchanged.
    auto row = [](const char* name, int format, int frameSize, const char* width,
                  const char* height, const char* bitrate, int channels, const char* options) {
        QTest::newRow(name) << settingsOf(4, format, frameSize, width, height, bitrate, channels)
                            << (options ? QByteArray(options) : QByteArray());
    };
    // The channel value is a list position, not a count: 0 gives -ac 1 and 1 gives -ac 2.
    row("iPod (MPEG4) mono", 0, 3, "320", "240", "1024 kbits/s", 0,
        " -f mp4 -vcodec libxvid -b 1024k -bufsize 2500k -maxrate 2500k -g 250 -threads auto"
        " -s 320x240 -acodec libfaac -ac 1 -ab 128k ");
    row("iPod (H.264)", 1, 1, "320", "240", "576 kbits/s", 1,
        " -f mp4 -vcodec libx264 -level 13 -b 576k -bt 576k -bufsize 2000k -maxrate 768k -g 250"
        " -coder 0 -threads auto -s 320x240 -acodec libfaac -ac 2 -ab 128k ");
    row("iPhone (MPEG4)", 2, 0, "640", "480", "2048 kbits/s", 1,
        " -f mp4 -vcodec libxvid -b 2048k -bufsize 2500k -maxrate 2500k -g 250 -threads auto"
        " -s 640x480 -acodec libfaac -ac 2 -ab 128k ");
    // This row and the next three pin the switch between level 13 and level 30. At 480x320 the
    // rate decides: 768 stays at level 13 and 1024 moves to 30. At 640x480 even 256 takes level
    // 30, and at 320x240 the same 256 takes 13. The buffer size, maximum rate and -g value change
    // along with the level.
    row("iPhone (H.264) 480x320 at 768: level 13", 3, 1, "480", "320", "768 kbits/s", 1,
        " -f mp4 -vcodec libx264 -level 13 -b 768k -bt 768k -bufsize 2000k -maxrate 768k -g 250"
        " -coder 0 -threads auto -s 480x320 -acodec libfaac -ac 2 -ab 128k ");
    row("iPhone (H.264) 480x320 at 1024: level 30", 3, 1, "480", "320", "1024 kbits/s", 1,
        " -f mp4 -vcodec libx264 -level 30 -b 1024k -bt 1024k -bufsize 10000k -maxrate 10000k"
        " -g 300 -coder 0 -threads auto -s 480x320 -acodec libfaac -ac 2 -ab 128k ");
    row("iPhone (H.264) 640x480 at 256: level 30", 3, 0, "640", "480", "256 kbits/s", 1,
        " -f mp4 -vcodec libx264 -level 30 -b 256k -bt 256k -bufsize 10000k -maxrate 10000k"
        " -g 300 -coder 0 -threads auto -s 640x480 -acodec libfaac -ac 2 -ab 128k ");
    row("iPhone (H.264) 320x240 at 256: level 13", 3, 2, "320", "240", "256 kbits/s", 0,
        " -f mp4 -vcodec libx264 -level 13 -b 256k -bt 256k -bufsize 2000k -maxrate 768k -g 250"
        " -coder 0 -threads auto -s 320x240 -acodec libfaac -ac 1 -ab 128k ");
    // The edits say 100x100, so a builder that read them would give -s 100x100 instead of the size
    // that belongs to frame size 0.
    row("PSP (MP4-AVC) 720x480", 4, 0, "100", "100", "768 kbits/s", 1,
        " -f mp4 -vcodec libx264 -level 30 -s 720x480 -b 768k -bt 768k -bufsize 10000k"
        " -maxrate 10000k -g 300 -coder 1 -acodec libfaac -ac 2 -ab 128k ");
    row("PSP (MP4-AVC) 480x272", 4, 1, "100", "100", "768 kbits/s", 1,
        " -f mp4 -vcodec libx264 -level 21 -s 480x272 -b 768k -bt 768k -bufsize 4000k"
        " -maxrate 4000k -g 250 -coder 1 -acodec libfaac -ac 2 -ab 128k ");
    // From this size down, the buffer size and maximum rate repeat the chosen bitrate, here 384k,
    // where the two larger sizes use fixed values. These sizes also add -r 29.97 and -ar 48000.
    row("PSP (MP4-AVC) 368x208", 4, 2, "100", "100", "384 kbits/s", 0,
        " -f mp4 -vcodec libx264 -level 13 -s 368x208 -r 29.97 -b 384k -bt 384k -bufsize 384k"
        " -maxrate 384k -g 250 -coder 1 -acodec libfaac -ac 1 -ar 48000 -ab 128k ");
    row("PSP (MP4-AVC) 320x240", 4, 3, "100", "100", "512 kbits/s", 1,
        " -f mp4 -vcodec libx264 -level 13 -s 320x240 -r 29.97 -b 512k -bt 512k -bufsize 512k"
        " -maxrate 512k -g 250 -coder 1 -acodec libfaac -ac 2 -ar 48000 -ab 128k ");
    row("PSP (MP4-AVC) 160x112", 4, 4, "100", "100", "192 kbits/s", 1,
        " -f mp4 -vcodec libx264 -level 13 -s 160x112 -r 29.97 -b 192k -bt 192k -bufsize 192k"
        " -maxrate 192k -g 250 -coder 1 -acodec libfaac -ac 2 -ar 48000 -ab 128k ");
    // Frame sizes 0 to 4 are known to this format. With 5 or -1 there is no size to write, and the
    // builder gives up the whole command rather than leave out -s.
    row("PSP (MP4-AVC) unlisted size", 4, 5, "320", "240", "768 kbits/s", 1, nullptr);
    row("PSP (MP4-AVC) no size", 4, -1, "320", "240", "768 kbits/s", 1, nullptr);
    row("PSP (MP4) 320x240", 5, 0, "100", "100", "1024 kbits/s", 1,
        " -f mp4 -vcodec libxvid -s 320x240 -r 29.97 -b 1024k -bufsize 2500k -maxrate 2500k"
        " -g 250 -acodec libfaac -ac 2 -ar 24000 -ab 128k ");
    row("PSP (MP4) 160x112", 5, 1, "100", "100", "1024 kbits/s", 0,
        " -f mp4 -vcodec libxvid -s 160x112 -r 29.97 -b 1024k -bufsize 2500k -maxrate 2500k"
        " -g 250 -acodec libfaac -ac 1 -ar 24000 -ab 128k ");
    // This format knows two sizes, so 2 is already outside and gives the empty command.
    row("PSP (MP4) unlisted size", 5, 2, "320", "240", "1024 kbits/s", 1, nullptr);
    // Frame size 1 leaves -s out although the edits hold a valid 320x240; the next row shows frame
    // size 0 taking 640x360 from them.
    row("General MP4 Original ignores the edits", 6, 1, "320", "240", "1024 kbits/s", 1,
        " -f mp4 -vcodec libxvid -b 1024k -bufsize 2500k -maxrate 2500k -g 250 -threads auto"
        " -acodec libfaac -ac 2 -ab 128k ");
    row("General MP4 Custom reads the edits", 6, 0, "640", "360", "2048 kbits/s", 1,
        " -f mp4 -vcodec libxvid -b 2048k -bufsize 2500k -maxrate 2500k -g 250 -threads auto"
        " -s 640x360 -acodec libfaac -ac 2 -ab 128k ");
    // A bitrate text without a number counts as 0 and is written as -b 0k; it does not stop the
    // command from being built.
    row("bitrate without number", 0, 3, "320", "240", "kbits/s", 1,
        " -f mp4 -vcodec libxvid -b 0k -bufsize 2500k -maxrate 2500k -g 250 -threads auto"
        " -s 320x240 -acodec libfaac -ac 2 -ab 128k ");
    // Device formats run from 0 to 6, so 7 and -1 lie just outside and give the empty command.
    row("unlisted device format", 7, 0, "320", "240", "1024 kbits/s", 1, nullptr);
    row("no device format", -1, 0, "320", "240", "1024 kbits/s", 1, nullptr);
}

void TestCommandBuilders::mp4DeviceFormats()
{
    QFETCH(ConversionSettings, settings);
    QFETCH(QByteArray, options);
    // Called directly, so a mistake in the choice by output type cannot show up here;
    // dispatchByOutputType covers that step.
    const QByteArray command = BuildMp4Command(settings, kUntrimmed, kEncoder, kSource, kOutput);
    if (options.isNull())
        QCOMPARE(command, QByteArray());
    else
        QCOMPARE(command, kHead + options + kQuotedOutput);
}

void TestCommandBuilders::familyBuilders_data()
{
    QTest::addColumn<ConversionSettings>("settings");
    QTest::addColumn<QByteArray>("options");
    // Unlike the device format rows, these options end without a blank; familyBuilders() adds it
    // before the quoted output. A null pointer has no special meaning here, as each row expects a
    // command.
    auto row = [](const char* name, int type, int format, int frameSize, const char* width,
                  const char* height, const char* bitrate, int channels, const char* options) {
        QTest::newRow(name) << settingsOf(type, format, frameSize, width, height, bitrate, channels)
                            << QByteArray(options);
    };
    // The tolerance after -bt is the bitrate plus 100 in the AVI, WMV and 3GP rows, here 500 + 100
    // = 600. MPEG adds an amount that depends on the rate, see mpegRateBands_data().
    row("AVI Original", 0, 0, 1, "320", "240", "500 kbits/s", 1,
        " -vcodec msmpeg4v2 -b 500k -bt 600k -ac 2");
    row("AVI Custom mono", 0, 0, 0, "640", "480", "500 kbits/s", 0,
        " -vcodec msmpeg4v2 -b 500k -bt 600k -s 640x480 -ac 1");
    row("MPEG1 Custom", 1, 0, 0, "352", "288", "900 kbits/s", 1,
        " -vcodec mpeg1video -b 900k -bt 1000k -s 352x288 -ac 2");
    // An unlisted MPEG format drops only -vcodec and keeps the rest, where an unlisted MP4 device
    // format gives no command.
    row("MPEG unlisted format", 1, 2, 1, "320", "240", "900 kbits/s", 1,
        " -b 900k -bt 1000k -ac 2");
    row("WMV 7", 2, 0, 1, "320", "240", "500 kbits/s", 1,
        " -vcodec wmv1 -b 500k -bt 600k -acodec wmav1 -ac 2");
    row("WMV 8", 2, 1, 1, "320", "240", "500 kbits/s", 1,
        " -vcodec wmv2 -b 500k -bt 600k -acodec wmav2 -ac 2");
    row("WMV 8 Custom", 2, 1, 0, "640", "480", "1500 kbits/s", 0,
        " -vcodec wmv2 -b 1500k -bt 1600k -s 640x480 -acodec wmav2 -ac 1");
    // For WMV the audio codec goes together with the video codec: an unlisted format writes
    // neither.
    row("WMV unlisted format", 2, -1, 1, "320", "240", "500 kbits/s", 1, " -b 500k -bt 600k -ac 2");
    // Sound only: the bitrate goes to -ab without a tolerance, and the 640x480 edits are ignored
    // even with frame size 0, which makes other types read them.
    row("MP3 mono", 3, 0, 0, "640", "480", "128 kbits/s", 0, " -vn -ab 128k -ac 1");
    row("MP3 stereo", 3, 0, 1, "320", "240", "380 kbits/s", 1, " -vn -ab 380k -ac 2");
    row("3GPP (MPEG4) stereo", 5, 0, 4, "176", "144", "56 kbits/s", 1,
        " -f 3gp -vcodec mpeg4 -r 14.985 -b 56k -bt 156k -s 176x144"
        " -acodec libfaac -ac 2 -ab 48k -ar 22050");
    row("3GPP (H.263) mono", 5, 1, 10, "352", "288", "512 kbits/s", 0,
        " -f 3gp -vcodec h263 -r 14.985 -b 512k -bt 612k -s 352x288"
        " -acodec libamr_nb -ac 1 -ab 10.2k -ar 8000");
    row("3GPP2 (MPEG4) stereo", 5, 2, 4, "176", "144", "200 kbits/s", 1,
        " -f 3g2 -vcodec mpeg4 -r 14.985 -b 200k -bt 300k -s 176x144"
        " -acodec libfaac -ac 2 -ab 48k -ar 22050");
    row("3GPP2 (H.263) mono", 5, 3, 4, "176", "144", "512 kbits/s", 0,
        " -f 3g2 -vcodec h263 -r 14.985 -b 512k -bt 612k -s 176x144"
        " -acodec libamr_nb -ac 1 -ab 10.2k -ar 8000");
    // Empty edits are no valid size, so -s is left out and the remaining options close up around
    // the gap.
    row("3GP Custom with emptied edits", 5, 0, 0, "", "", "512 kbits/s", 1,
        " -f 3gp -vcodec mpeg4 -r 14.985 -b 512k -bt 612k -acodec libfaac -ac 2 -ab 48k -ar 22050");
    // The unlisted format loses the container, codec and frame rate options, and the unlisted
    // channel value 5 gives the same audio options as stereo.
    row("3GP unlisted format and channels", 5, 4, 4, "176", "144", "512 kbits/s", 5,
        " -b 512k -bt 612k -s 176x144 -acodec libfaac -ac 2 -ab 48k -ar 22050");
}

void TestCommandBuilders::familyBuilders()
{
    QFETCH(ConversionSettings, settings);
    QFETCH(QByteArray, options);
    QCOMPARE(build(settings), kHead + options + ' ' + kQuotedOutput);
}

// The values sit on both sides of each band edge. Below 1000 the tolerance adds 100 (999 gives
// 1099), from 1000 to 2999 it adds 200 (2999 gives 3199), and from 3000 to 9999 it adds 500 (9999
// gives 10499). From 10000 on the row expects neither -b nor -bt.
void TestCommandBuilders::mpegRateBands_data()
{
    QTest::addColumn<QString>("bitrate");
    QTest::addColumn<QByteArray>("rate");
    QTest::newRow("100") << "100 kbits/s" << QByteArray(" -b 100k -bt 200k");
    QTest::newRow("900") << "900 kbits/s" << QByteArray(" -b 900k -bt 1000k");
    QTest::newRow("999") << "999 kbits/s" << QByteArray(" -b 999k -bt 1099k");
    QTest::newRow("1000") << "1000 kbits/s" << QByteArray(" -b 1000k -bt 1200k");
    QTest::newRow("1200") << "1200 kbits/s" << QByteArray(" -b 1200k -bt 1400k");
    QTest::newRow("2999") << "2999 kbits/s" << QByteArray(" -b 2999k -bt 3199k");
    QTest::newRow("3000") << "3000 kbits/s" << QByteArray(" -b 3000k -bt 3500k");
    QTest::newRow("8000") << "8000 kbits/s" << QByteArray(" -b 8000k -bt 8500k");
    QTest::newRow("9999") << "9999 kbits/s" << QByteArray(" -b 9999k -bt 10499k");
    QTest::newRow("10000: no rate") << "10000 kbits/s" << QByteArray();
}

void TestCommandBuilders::mpegRateBands()
{
    QFETCH(QString, bitrate);
    QFETCH(QByteArray, rate);
    // Frame size 1 keeps -s out, so the rate text stands directly between the codec and -ac and an
    // empty one must leave no stray blank.
    const ConversionSettings settings{1, 0, 1, "320", "240", bitrate, 1};
    QCOMPARE(build(settings), kHead + " -vcodec mpeg1video" + rate + " -ac 2 " + kQuotedOutput);
}

void TestCommandBuilders::sizeLimitsReachEveryBuilderThatReadsTheEdits()
{
    // Per builder: settings whose edits are read, and the text just before the size option.
    const struct {
        // The edits are left empty here because the loop below fills them in for each size.
        ConversionSettings settings;
        QByteArray before;
    } readers[] = {
        {settingsOf(0, 0, 0, "", "", "500 kbits/s", 1), " -bt 600k"},
        {settingsOf(1, 0, 0, "", "", "900 kbits/s", 1), " -bt 1000k"},
        {settingsOf(2, 0, 0, "", "", "500 kbits/s", 1), " -bt 600k"},
        {settingsOf(4, 0, 3, "", "", "1024 kbits/s", 1), " -threads auto"},
        {settingsOf(4, 1, 1, "", "", "576 kbits/s", 1), " -threads auto"},
        {settingsOf(4, 3, 1, "", "", "768 kbits/s", 1), " -threads auto"},
        {settingsOf(4, 6, 0, "", "", "1024 kbits/s", 1), " -threads auto"},
        {settingsOf(5, 0, 4, "", "", "56 kbits/s", 1), " -bt 156k"},
    };
    // Both edges of each limit: widths 11 to 2499 and heights 11 to 1999 give an option. In the
    // other rows just one side is out of range, which shows that one bad side is enough to drop
    // the whole option.
    const struct {
        const char* width;
        const char* height;
        QByteArray option;
    } sizes[] = {
        {"2499", "1999", " -s 2499x1999"},
        {"11", "11", " -s 11x11"},
        {"10", "240", ""},
        {"320", "10", ""},
        {"2500", "240", ""},
        {"320", "2000", ""},
    };
    for (const auto& reader : readers) {
        for (const auto& size : sizes) {
            // A fresh copy for each size keeps the texts of the previous round out of this one.
            ConversionSettings settings = reader.settings;
            settings.widthText = QString::fromLatin1(size.width);
            settings.heightText = QString::fromLatin1(size.height);
            const QByteArray command = build(settings);
            // The text after the size begins with -ac or -acodec depending on the builder, and "
            // -a" fits both. With an empty option the same test demands that the audio options
            // follow directly, so nothing may be left in the gap.
            QVERIFY2(command.contains(reader.before + size.option + " -a"), command.constData());
            // Catches a size written somewhere else in the command. The blank after -s keeps the
            // pattern from matching -ss.
            QCOMPARE(command.contains(" -s "), !size.option.isEmpty());
        }
    }
}

void TestCommandBuilders::trimFollowsTheQuotedInputInEveryBuilder()
{
    // One entry for each output type from 0 to 5, with values its builder accepts, so that the
    // untrimmed command is never empty and has a place to insert the trim.
    const ConversionSettings perType[] = {
        settingsOf(0, 0, 1, "320", "240", "500 kbits/s", 1),
        settingsOf(1, 1, 1, "320", "240", "2000 kbits/s", 1),
        settingsOf(2, 1, 1, "320", "240", "500 kbits/s", 1),
        settingsOf(3, 0, 1, "320", "240", "128 kbits/s", 1),
        settingsOf(4, 0, 3, "320", "240", "1024 kbits/s", 1),
        settingsOf(5, 0, 4, "176", "144", "56 kbits/s", 0),
    };
    // The second row is trimmed back to its whole length of 95 and must read as untrimmed. A start
    // of 0 with an early end still writes both options, -ss 0 -t 45.
    const struct {
        JobRow row;
        QByteArray trim;
    } rows[] = {
        {kUntrimmed, ""},
        {{"95", "0", "95"}, ""},
        {{"120", "0", "45"}, " -ss 0 -t 45"},
        {{"120", "30", "90"}, " -ss 30 -t 60"},
    };
    for (const ConversionSettings& settings : perType) {
        const QByteArray untrimmed = build(settings);
        for (const auto& r : rows) {
            QByteArray expected = untrimmed;
            // The expected text is the builder's own untrimmed command with the trim put in right
            // after the quoted source path, so trimming may change nothing else in it.
            expected.insert(kHead.size(), r.trim);
            QCOMPARE(build(settings, r.row), expected);
        }
    }
}

void TestCommandBuilders::dispatchByOutputType()
{
    using Builder = QByteArray (*)(const ConversionSettings&, const JobRow&, const QString&,
                                   const QString&, const QString&);
    // The position in this array is the output type number. A new type needs its builder at the
    // matching position and higher loop bounds below.
    const Builder builders[] = {BuildAviCommand, BuildMpegCommand, BuildWmvCommand,
                                BuildMp3Command, BuildMp4Command,  Build3gpCommand};
    // Format 1, frame size 0 and this bitrate are usable by each of the six builders, so changing
    // outputType alone is enough.
    ConversionSettings settings = settingsOf(0, 1, 0, "320", "240", "768 kbits/s", 0);
    for (int type = 0; type < 6; ++type) {
        settings.outputType = type;
        const QByteArray command = build(settings);
        // Without this, a dispatcher and a builder that both return nothing would compare equal.
        QVERIFY(!command.isEmpty());
        QCOMPARE(command, builders[type](settings, kUntrimmed, kEncoder, kSource, kOutput));
    }
    // Each output type's command differs from every other's.
    QSet<QByteArray> distinct;
    for (int type = 0; type < 6; ++type) {
        settings.outputType = type;
        distinct.insert(build(settings));
    }
    // The set keeps equal commands once, so two types sharing a command would bring the count
    // below 6.
    QCOMPARE(distinct.size(), 6);
    // The values just outside 0 to 5 give an empty command, not that of a neighbouring type.
    for (int type : {-1, 6}) {
        settings.outputType = type;
        QCOMPARE(build(settings), QByteArray());
    }
}

void TestCommandBuilders::pathsComeBackWholeFromTheSplit_data()
{
    QTest::addColumn<QString>("encoder");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("output");
    QTest::newRow("blanks") << "/home/ann/My Documents/Reelpress/mp22.dll"
                            << "/home/ann/My Videos/clip one.flv"
                            << "/home/ann/Output MP4/clip one.mp4";
    // Left unescaped, the quotes in the output name would end the argument early and turn the -y
    // inside it into an option of its own.
    QTest::newRow("quotes") << "/tmp/\"w\"/mp22.dll"
                            << "/home/ann/say \"cheese\".flv"
                            << "/out/\"q\" -y \"x.mp4";
    // A backslash at the end of a path stands right before the closing quote and would escape it
    // if it were not doubled. The output path also has a backslash before a quote inside the name,
    // and the tabs would split an unquoted argument.
    QTest::newRow("trailing backslash, tab") << "C:\\Work\\\\"
                                             << "/in/a\tb\\"
                                             << "/out/a\t\\\"b\\";
    // The expected arguments are compared as UTF-8 bytes, so the paths must go into the command in
    // that encoding.
    QTest::newRow("non-ASCII") << QString::fromUtf8("/tmp/Ölfilm/mp22.dll")
                               << QString::fromUtf8("/home/ann/été \"日本\".flv")
                               << QString::fromUtf8("/out/été \"日本\".3gp");
}

void TestCommandBuilders::pathsComeBackWholeFromTheSplit()
{
    QFETCH(QString, encoder);
    QFETCH(QString, source);
    QFETCH(QString, output);
    ConversionSettings settings = settingsOf(0, 0, 0, "320", "240", "768 kbits/s", 1);
    for (int type = 0; type < 6; ++type) {
        settings.outputType = type;
        const QList<QByteArray> arguments = CommandLine::splitCommandLine(
            buildConversionCommand(settings, kUntrimmed, encoder, source, output));
        // Five arguments are the least that lets the encoder, -y, -i, the source and the output
        // each have a place of their own. It also guards the index accesses below.
        QVERIFY(arguments.size() > 4);
        QCOMPARE(arguments.at(0), encoder.toUtf8());
        QCOMPARE(arguments.at(1), QByteArray("-y"));
        QCOMPARE(arguments.at(2), QByteArray("-i"));
        QCOMPARE(arguments.at(3), source.toUtf8());
        // Taken from the end because the number of options in between differs by type; a path
        // broken into pieces would leave only its tail here.
        QCOMPARE(arguments.last(), output.toUtf8());
    }
}

REEL_TEST_MAIN(TestCommandBuilders, QCoreApplication)
#include "tst_CommandBuilders.moc"
