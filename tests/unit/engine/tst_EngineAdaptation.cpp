// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/H264Level.h"
#include "engine/OptionAdaptation.h"
#include "engine/PortableDevice.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

using namespace OptionAdaptation;

// Checks how encoder commands are rewritten before they run: missing encoders are replaced, sizes
// made even or letterboxed, rates capped, H.264 levels raised and trims moved. Most tests parse a
// command from text, pass it to adapt() with a set of encoder names and facts about the source,
// and compare the resulting words, log and needsSource flag. The remaining tests call the
// arithmetic behind those rewrites directly, so a failing command row can be traced to one size,
// rate or level rule. SourceFacts and FrameSize are declared as metatypes because test tables
// carry them through QVariant, and the declarations must stand at global scope, ahead of their
// first use.
Q_DECLARE_METATYPE(SourceFacts)
Q_DECLARE_METATYPE(FrameSize)

namespace
{

// Splits at every single space, so a doubled space in a test string yields an empty word and a
// different command. Expected strings are compared after join(' '), which makes spacing and word
// order part of what is tested.
QList<QByteArray> words(const char* text)
{
    return QByteArray(text).split(' ');
}

// The words after an encoder, as one command.
EncoderCommand command(const char* text)
{
    // A parse error is recognised by the text left in why. This helper returns a value, so it
    // cannot use QVERIFY, which returns from a void function; qFatal ends the whole run instead,
    // because a mistyped command makes the test itself meaningless. The leading program word is
    // not part of arguments(), which is why expected texts start at the first option.
    QString why;
    const EncoderCommand parsed =
        EncoderCommand::fromWords(QList<QByteArray>{"kodex"} + words(text), &why);
    if (!why.isEmpty())
        qFatal("%s: %s", text, qPrintable(why));
    return parsed;
}

QSet<QByteArray> names(const char* text)
{
    // Empty pieces are dropped, unlike in words(): splitting an empty text gives one empty piece,
    // and a row with QByteArray() as its encoders has to mean an empty set.
    QSet<QByteArray> set;
    for (const QByteArray& n : QByteArray(text).split(' '))
        if (!n.isEmpty())
            set.insert(n);
    return set;
}

// A source of that size and rate with square pixels, or with the given sample aspect.
SourceFacts source(int width, int height, double rate = 25, double sampleAspect = 1)
{
    // The sample aspect is the width of one pixel divided by its height. The picture's display
    // shape is therefore width * sampleAspect / height, and the default of 1 makes it plain width
    // / height.
    return SourceFacts{FrameSize{width, height}, rate, sampleAspect};
}

} // namespace

class TestEngineAdaptation : public QObject
{
    Q_OBJECT

public:
    // The sandbox goes unused because the cases work on words and numbers alone; a.flv and the
    // output names are only text here and need not exist.
    explicit TestEngineAdaptation(TestSandbox&) {}

private Q_SLOTS:
    // Qt Test calls this before adaptsCommands() and runs that once per row. Values must be
    // streamed in column order and with the exact column type: the texts are wrapped in QByteArray
    // because a bare literal would be stored as a QString, which QFETCH would reject.
    void adaptsCommands_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("encoders");
        QTest::addColumn<SourceFacts>("source");
        QTest::addColumn<QByteArray>("expected");

        // Names such as mpeg4, wmv2 and h263 are missing here, yet the rows using them pass
        // through under the same name. The set decides the outcome for libxvid and libamr_nb,
        // which have a replacement for when they are absent.
        const QByteArray all = "libx264 libxvid libopencore_amrnb aac";
        // Suits only rows whose command can be adapted without looking at the source, since
        // adaptsCommands() requires needsSource to be false. A row with a fixed -s or an H.263
        // encoder would fail with it.
        const SourceFacts none;
        QTest::newRow("libfaac becomes aac")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -s 320x240 -acodec libfaac -ac 2 -ab "
                          "128k o.mp4")
            << all << source(320, 240)
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -s 320x240 -acodec aac -ac 2 -ab "
                          "128k o.mp4");
        QTest::newRow("libamr_nb with opencore")
            << QByteArray("-y -i a.flv -f 3gp -vcodec mpeg4 -s 176x144 -acodec libamr_nb -ac 1 "
                          "o.3gp")
            << all << source(176, 144)
            << QByteArray("-y -i a.flv -f 3gp -vcodec mpeg4 -s 176x144 -acodec libopencore_amrnb "
                          "-ac 1 o.3gp");
        // With opencore absent the audio falls back to aac. The container and -ac 1 stay as they
        // were, so only the codec name differs from the row above.
        QTest::newRow("libamr_nb without opencore")
            << QByteArray("-y -i a.flv -f 3gp -vcodec mpeg4 -s 176x144 -acodec libamr_nb -ac 1 "
                          "o.3gp")
            << QByteArray("aac") << source(176, 144)
            << QByteArray("-y -i a.flv -f 3gp -vcodec mpeg4 -s 176x144 -acodec aac -ac 1 o.3gp");
        QTest::newRow("libxvid present")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -s 320x240 o.mp4") << all
            << source(320, 240)
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -s 320x240 o.mp4");
        // The replacement takes two changes in the place of one name: mpeg4 as the encoder, and
        // -vtag xvid directly behind it so that the stream still carries the xvid tag.
        QTest::newRow("libxvid missing")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -s 320x240 o.mp4")
            << QByteArray("aac") << source(320, 240)
            << QByteArray("-y -i a.flv -f mp4 -vcodec mpeg4 -vtag xvid -b 1024k -s 320x240 o.mp4");
        QTest::newRow("xvid stand-in gets an even size")
            << QByteArray("-y -i a.flv -vcodec libxvid -s 321x241 o.mp4") << QByteArray()
            << source(320, 240)
            << QByteArray("-y -i a.flv -vcodec mpeg4 -vtag xvid -s 320x240 o.mp4");
        QTest::newRow("x264 odd size")
            << QByteArray("-y -i a.flv -vcodec libx264 -s 321x241 o.mp4") << all << source(321, 241)
            << QByteArray("-y -i a.flv -vcodec libx264 -s 320x240 o.mp4");
        QTest::newRow("wmv odd height")
            << QByteArray("-y -i a.flv -vcodec wmv2 -s 320x241 o.wmv") << all << source(320, 240)
            << QByteArray("-y -i a.flv -vcodec wmv2 -s 320x240 o.wmv");
        // Without -s the even size is left to the filter expression, which is evaluated when the
        // encoder runs: an input 321 wide gives trunc(160.5)*2 = 320. That is why no source facts
        // are needed. A new -vf goes last, just before the output name.
        QTest::newRow("wmv original is made even")
            << QByteArray("-y -i a.flv -vcodec wmv1 -b 500k -ac 2 o.wmv") << all << none
            << QByteArray("-y -i a.flv -vcodec wmv1 -b 500k -ac 2 -vf "
                          "scale=trunc(iw/2)*2:trunc(ih/2)*2 o.wmv");
        QTest::newRow("mpeg original is made even")
            << QByteArray("-y -i a.flv -vcodec mpeg2video -b 2000k o.mpg") << all << none
            << QByteArray("-y -i a.flv -vcodec mpeg2video -b 2000k -vf "
                          "scale=trunc(iw/2)*2:trunc(ih/2)*2 o.mpg");
        // MPEG-1 knows a fixed list of frame rates, and 15 is below the lowest, so the rate
        // becomes 24000/1001 (about 23.976). The next row shows 29.97 accepted as it stands, with
        // no -r added.
        QTest::newRow("mpeg1 of a 15 fps source")
            << QByteArray("-y -i a.flv -vcodec mpeg1video -b 2000k -s 320x240 o.mpg") << all
            << SourceFacts{FrameSize{320, 240}, 15.0}
            << QByteArray("-y -i a.flv -vcodec mpeg1video -b 2000k -s 320x240 -r 24000/1001 o.mpg");
        QTest::newRow("mpeg1 of a 29.97 fps source")
            << QByteArray("-y -i a.flv -vcodec mpeg1video -s 320x240 o.mpg") << all
            << SourceFacts{FrameSize{320, 240}, 29.97}
            << QByteArray("-y -i a.flv -vcodec mpeg1video -s 320x240 o.mpg");
        // The new step is joined to the existing chain with a comma and runs after it. A second
        // -vf would not do, since the last one given replaces the one before it.
        QTest::newRow("an existing filter is kept")
            << QByteArray("-y -i a.flv -vcodec libx264 -vf hflip o.mp4") << all << none
            << QByteArray("-y -i a.flv -vcodec libx264 -vf hflip,scale=trunc(iw/2)*2:trunc(ih/2)*2 "
                          "o.mp4");
        // The odd size survives here, while the x264 and wmv rows round it. The source has the
        // same 321x241 shape, so no letterboxing interferes with the check.
        QTest::newRow("msmpeg4v2 takes any size")
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 321x241 o.avi") << all
            << source(321, 241) << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 321x241 o.avi");
        QTest::newRow("h263 standard size")
            << QByteArray("-y -i a.flv -f 3gp -vcodec h263 -s 176x144 o.3gp") << all
            << source(176, 144) << QByteArray("-y -i a.flv -f 3gp -vcodec h263 -s 176x144 o.3gp");
        // The frame becomes the nearest H.263 size, 352x288, and the 4:3 picture is fitted inside:
        // 352 * 3 / 4 = 264 lines, leaving (288 - 264) / 2 = 12 above. The -s option has to go,
        // because the filter now sets the size and a leftover -s would scale the padded frame
        // again. setsar=1 marks the pixels as square.
        QTest::newRow("h263 320x240 letterboxed in 352x288")
            << QByteArray("-y -i a.flv -f 3gp -vcodec h263 -r 14.985 -s 320x240 -acodec aac o.3gp")
            << all << source(320, 240)
            << QByteArray("-y -i a.flv -f 3gp -vcodec h263 -r 14.985 -acodec aac -vf "
                          "scale=352:264,pad=352:288:0:12,setsar=1 o.3gp");
        QTest::newRow("h263 160x120 in 176x144")
            << QByteArray("-y -i a.flv -vcodec h263 -s 160x120 o.3gp") << all << source(160, 120)
            << QByteArray(
                   "-y -i a.flv -vcodec h263 -vf scale=176:132,pad=176:144:0:6,setsar=1 o.3gp");
        // Rounding happens in two steps: 704 * 480 / 720 = 469.33 becomes 469, then the even 468.
        // Going straight to the nearest even number would give 470. The bar above is (576 - 468) /
        // 2 = 54.
        QTest::newRow("h263 720x480 in 704x576")
            << QByteArray("-y -i a.flv -vcodec h263 -s 720x480 o.3gp") << all << source(720, 480)
            << QByteArray(
                   "-y -i a.flv -vcodec h263 -vf scale=704:468,pad=704:576:0:54,setsar=1 o.3gp");
        // A picture narrower than the frame is limited by height: 144 lines at a shape of 1:2 are
        // 72 wide, and (176 - 72) / 2 = 52 columns go to the left.
        QTest::newRow("h263 narrow picture is pillarboxed")
            << QByteArray("-y -i a.flv -vcodec h263 -s 100x200 o.3gp") << all << source(100, 200)
            << QByteArray(
                   "-y -i a.flv -vcodec h263 -vf scale=72:144,pad=176:144:52:0,setsar=1 o.3gp");
        // With no -s in the command the wanted size comes from the source, so the result is the
        // same filter as for an explicit 320x240. Without source facts this command cannot be
        // adapted, as h263OrMpeg1WithoutSourceFactsAsksForThem() checks.
        QTest::newRow("h263 original from the source's size")
            << QByteArray("-y -i a.flv -vcodec h263 o.3gp") << all
            << SourceFacts{FrameSize{320, 240}, 25.0}
            << QByteArray(
                   "-y -i a.flv -vcodec h263 -vf scale=352:264,pad=352:288:0:12,setsar=1 o.3gp");
        // Fixed frame sizes take the picture with its display shape kept.
        QTest::newRow("16:9 letterboxed in a custom AVI frame")
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -b 500k -bt 600k -s 640x480 -ac 2 o.avi")
            << all << source(640, 360, 60)
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -b 500k -bt 600k -ac 2 -vf "
                          "scale=640:360,pad=640:480:0:60,setsar=1 o.avi");
        QTest::newRow("4:3 pillarboxed in a wide WMV frame")
            << QByteArray("-y -i a.flv -vcodec wmv2 -s 480x270 -ac 2 o.wmv") << all
            << source(320, 240)
            << QByteArray("-y -i a.flv -vcodec wmv2 -ac 2 -vf "
                          "scale=360:270,pad=480:270:60:0,setsar=1 o.wmv");
        // The order matters: 321x241 is first reduced to 320x240, and the 16:9 picture is then
        // fitted into that even frame as 320x180 with a bar of 30.
        QTest::newRow("odd custom size: the even frame, then the shape")
            << QByteArray("-y -i a.flv -vcodec mpeg2video -s 321x241 o.mpg") << all
            << source(640, 360)
            << QByteArray("-y -i a.flv -vcodec mpeg2video -vf "
                          "scale=320:180,pad=320:240:0:30,setsar=1 o.mpg");
        // The stored size 480x360 looks like 4:3 and would fill the frame, but the display shape
        // is 480 * (4/3) / 360 = 16:9, hence 320x180 with bars.
        QTest::newRow("the sample aspect counts: anamorphic 16:9 letterboxed")
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 320x240 o.avi") << all
            << source(480, 360, 25, 4.0 / 3)
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -vf "
                          "scale=320:180,pad=320:240:0:30,setsar=1 o.avi");
        // The reverse case: 720x480 is 3:2 as stored, but 720 * (8/9) / 480 = 4:3, which matches
        // the frame, so the command keeps its plain -s.
        QTest::newRow("the sample aspect counts: non-square 4:3 fills 4:3")
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 320x240 o.avi") << all
            << source(720, 480, 25, 8.0 / 9)
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 320x240 o.avi");
        // 640x352 is 1.818 wide to 1 and the source is 1.778, about 2.3% apart. Stretching by that
        // little is preferred to thin bars, so -s stays and no filter is added.
        QTest::newRow("a shape within 3% fills the frame")
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 640x352 o.avi") << all
            << source(1280, 720) << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 640x352 o.avi");
        // Both the height and the offset are made even: 176 * 9 / 16 = 99 becomes 98, and (144 -
        // 98) / 2 = 23 becomes 22. The 60 fps source gets no fps filter, because the command's own
        // -r 14.985 decides the rate.
        QTest::newRow("3GP MPEG-4 keeps its rate, takes the shape")
            << QByteArray("-y -i a.flv -f 3gp -vcodec mpeg4 -r 14.985 -b 512k -bt 612k -s 176x144 "
                          "-acodec aac o.3gp")
            << all << source(640, 360, 60)
            << QByteArray("-y -i a.flv -f 3gp -vcodec mpeg4 -r 14.985 -b 512k -bt 612k -acodec aac "
                          "-vf scale=176:98,pad=176:144:0:22,setsar=1 o.3gp");
        QTest::newRow("h263 16:9 in the H.263 frame for 320x240")
            << QByteArray("-y -i a.flv -f 3g2 -vcodec h263 -r 14.985 -s 320x240 o.3g2") << all
            << source(640, 360, 60)
            << QByteArray("-y -i a.flv -f 3g2 -vcodec h263 -r 14.985 -vf "
                          "scale=352:198,pad=352:288:0:44,setsar=1 o.3g2");
        // 720x576 is 1.25 to 1 and 704x576 is 1.222, near enough to count as filling. The command
        // had no -s to keep, so one is added at the end in place of a filter.
        QTest::newRow("h263 original of a CIF-like shape takes the size")
            << QByteArray("-y -i a.flv -vcodec h263 o.3gp") << all << source(720, 576)
            << QByteArray("-y -i a.flv -vcodec h263 -s 704x576 o.3gp");
        QTest::newRow("h263 original already at an H.263 size")
            << QByteArray("-y -i a.flv -vcodec h263 o.3gp") << all << source(176, 144)
            << QByteArray("-y -i a.flv -vcodec h263 o.3gp");
        // Portable device formats: profile from the designed coder, rate capped.
        QTest::newRow("iPod H.264 of a 16:9 60 fps source")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -level 13 -b 576k -bt 576k -bufsize "
                          "2000k -maxrate 768k -g 250 -coder 0 -threads auto -s 320x240 -acodec "
                          "libfaac -ac 2 -ab 128k o.mp4")
            << all << source(640, 360, 60)
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -level 13 -b 576k -bt 576k -bufsize "
                          "2000k -maxrate 768k -g 250 -coder 0 -profile:v baseline -pix_fmt "
                          "yuv420p -threads auto "
                          "-acodec aac -ac 2 -ab 128k -vf "
                          "fps=30,scale=320:180,pad=320:240:0:30,setsar=1 o.mp4");
        QTest::newRow("iPod H.264 of a 4:3 25 fps source")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -level 13 -g 250 -coder 0 -threads "
                          "auto -s 320x240 -acodec aac o.mp4")
            << all << source(320, 240)
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -level 13 -g 250 -coder 0 -profile:v "
                          "baseline -pix_fmt yuv420p -threads auto -s 320x240 -acodec aac o.mp4");
        // The rate is capped to exactly half, 30000/1001, and the level is judged at that capped
        // rate: 1200 macroblocks * 29.97 is about 35964 a second, within the 40500 of level 3. At
        // the source's 59.94 it would not fit. The shape matches, so -s stays and fps is the only
        // filter step.
        QTest::newRow("iPhone H.264 level 30 of a 59.94 fps source")
            << QByteArray(
                   "-y -i a.flv -f mp4 -vcodec libx264 -level 30 -b 1024k -bt 1024k -coder 0 "
                   "-threads auto -s 640x480 o.mp4")
            << all << source(640, 480, 59.94)
            << QByteArray(
                   "-y -i a.flv -f mp4 -vcodec libx264 -level 30 -b 1024k -bt 1024k -coder 0 "
                   "-profile:v baseline -pix_fmt yuv420p -threads auto -s 640x480 -vf "
                   "fps=30000/1001 o.mp4");
        QTest::newRow("PSP AVC 480x272 of a 16:9 50 fps source")
            << QByteArray(
                   "-y -i a.flv -f mp4 -vcodec libx264 -level 21 -s 480x272 -b 768k -bt 768k "
                   "-g 250 -coder 1 -acodec aac o.mp4")
            << all << source(640, 360, 50)
            << QByteArray(
                   "-y -i a.flv -f mp4 -vcodec libx264 -level 21 -s 480x272 -b 768k -bt 768k "
                   "-g 250 -coder 1 -profile:v main -pix_fmt yuv420p -acodec aac -vf fps=25 o.mp4");
        // An -r written in the command wins over the cap: the source runs at 60 fps, yet no fps
        // filter is added.
        QTest::newRow("PSP AVC with its own rate keeps it")
            << QByteArray(
                   "-y -i a.flv -f mp4 -vcodec libx264 -level 13 -s 320x240 -r 29.97 -b 512k "
                   "-coder 1 -acodec aac o.mp4")
            << all << source(320, 240, 60)
            << QByteArray(
                   "-y -i a.flv -f mp4 -vcodec libx264 -level 13 -s 320x240 -r 29.97 -b 512k "
                   "-coder 1 -profile:v main -pix_fmt yuv420p -acodec aac o.mp4");
        // Width from height this time: 320 * 4 / 3 = 426.67 becomes 427 and then 426, and the
        // offset (480 - 426) / 2 = 27 becomes 26. The rate is halved from 48 to 24.
        QTest::newRow("iPhone MPEG-4 of a 4:3 48 fps source")
            << QByteArray(
                   "-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -s 480x320 -acodec aac o.mp4")
            << all << source(320, 240, 48)
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -acodec aac -vf "
                          "fps=24,scale=426:320,pad=480:320:26:0,setsar=1 o.mp4");
        // The rate cap must still apply once libxvid has been replaced by mpeg4; the file is meant
        // for the same player whichever encoder writes it.
        QTest::newRow("xvid stand-in device file")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -s 320x240 o.mp4")
            << QByteArray("aac") << source(320, 240, 60)
            << QByteArray("-y -i a.flv -f mp4 -vcodec mpeg4 -vtag xvid -b 1024k -s 320x240 -vf "
                          "fps=30 o.mp4");
        // Only the missing -s separates this from the device rows. Without it the command is not
        // taken for a device file, so 60 fps stay and the size is merely made even.
        QTest::newRow("General MP4 with the source's size keeps its rate")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -acodec aac o.mp4") << all
            << source(640, 360, 60)
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -acodec aac -vf "
                          "scale=trunc(iw/2)*2:trunc(ih/2)*2 o.mp4");
        QTest::newRow("a fast AVI is no device file")
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 320x240 o.avi") << all
            << source(320, 240, 60) << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 320x240 o.avi");
        // The seek moves ahead of -i, so it applies to the input, while -t stays behind it as a
        // length. The piece is still the 60 seconds starting at 30.
        QTest::newRow("trim seeks on the input")
            << QByteArray("-y -i a.flv -ss 30 -t 60 -f mp4 -vcodec libx264 -s 320x240 o.mp4") << all
            << source(320, 240)
            << QByteArray("-y -ss 30 -i a.flv -t 60 -f mp4 -vcodec libx264 -s 320x240 o.mp4");
        QTest::newRow("a trim from the start needs no seek")
            << QByteArray("-y -i a.flv -ss 0 -t 60 -vn -ab 128k o.mp3") << all << none
            << QByteArray("-y -i a.flv -t 60 -vn -ab 128k o.mp3");
        // Here -f mp4 stands between the input and the seek, and the seek is left where it is. The
        // rows below have the trim directly behind the input, in either order.
        QTest::newRow("a seek elsewhere stays")
            << QByteArray("-y -i a.flv -f mp4 -ss 30 -t 60 o.mp4") << all << none
            << QByteArray("-y -i a.flv -f mp4 -ss 30 -t 60 o.mp4");
        // The same options in other orders are adapted alike.
        QTest::newRow("a trim written length first")
            << QByteArray("-y -i a.flv -t 60 -ss 30 -vn -ab 128k o.mp3") << all << none
            << QByteArray("-y -ss 30 -i a.flv -t 60 -vn -ab 128k o.mp3");
        // Nothing may depend on the usual order: the profile follows -coder even though -vcodec
        // comes later, and -vf still goes last. With no -level in the command, none is invented.
        QTest::newRow("a device file in another order")
            << QByteArray("-i a.flv -ss 30 -t 60 -y -acodec libfaac -ac 2 -s 320x240 -coder 0 "
                          "-vcodec libx264 -f mp4 o.mp4")
            << all << source(640, 360, 60)
            << QByteArray("-ss 30 -i a.flv -t 60 -y -acodec aac -ac 2 -coder 0 -profile:v baseline "
                          "-pix_fmt yuv420p -vcodec libx264 -f mp4 -vf "
                          "fps=30,scale=320:180,pad=320:240:0:30,setsar=1 o.mp4");
        // The chain grows where -vf already stands, not at the end, and the -s that follows it is
        // removed because scale and pad now do its work.
        QTest::newRow("a filter written before the size")
            << QByteArray("-y -i a.flv -vf hflip -ac 2 -s 640x480 -vcodec msmpeg4v2 o.avi") << all
            << source(640, 360)
            << QByteArray("-y -i a.flv -vf hflip,scale=640:360,pad=640:480:0:60,setsar=1 -ac 2 "
                          "-vcodec msmpeg4v2 o.avi");
        QTest::newRow("a seek already on the input stays")
            << QByteArray("-y -ss 30 -i a.flv -t 60 -vn -ab 128k o.mp3") << all << none
            << QByteArray("-y -ss 30 -i a.flv -t 60 -vn -ab 128k o.mp3");
        // A designed level below what the frame needs is raised to the lowest that fits.
        QTest::newRow("iPhone H.264 at 480x320 needs level 2.1")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -level 13 -coder 0 -s 480x320 o.mp4")
            << all << source(480, 320, 30)
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -level 21 -coder 0 -profile:v "
                          "baseline -pix_fmt yuv420p -s 480x320 o.mp4");
        // The level is worked out for the finished frame of 480x320 and after the cap: 600 * 30 =
        // 18000 macroblocks a second fit level 2.1. At the source's 60 fps it would be 36000, past
        // that level's 19800. The offset (320 - 270) / 2 = 25 becomes 24.
        QTest::newRow("a padded frame counts, at the capped rate")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -level 13 -coder 0 -s 480x320 o.mp4")
            << all << source(640, 360, 60)
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -level 21 -coder 0 -profile:v "
                          "baseline -pix_fmt yuv420p -vf "
                          "fps=30,scale=480:270,pad=480:320:0:24,setsar=1 o.mp4");
        // A level written as 1.3 is understood and replaced in the short form, 31. The source's
        // 1280x720 is 80 * 45 = 3600 macroblocks, 90000 a second at 25 fps.
        QTest::newRow("the source's size and rate without a chosen size")
            << QByteArray("-y -i a.flv -vcodec libx264 -level 1.3 o.mp4") << all
            << source(1280, 720, 25)
            << QByteArray("-y -i a.flv -vcodec libx264 -level 31 -vf "
                          "scale=trunc(iw/2)*2:trunc(ih/2)*2 o.mp4");
        QTest::newRow("probe command unchanged")
            << QByteArray("-i a.flv -y -f image2 -t 0.001 1.bmp") << all << none
            << QByteArray("-i a.flv -y -f image2 -t 0.001 1.bmp");
        QTest::newRow("audio only unchanged")
            << QByteArray("-y -i a.flv -vn -ab 128k -ac 1 o.mp3") << all << none
            << QByteArray("-y -i a.flv -vn -ab 128k -ac 1 o.mp3");
    }

    void adaptsCommands()
    {
        // This local hides the helper function of the same name, so the helper is called as
        // ::command below.
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, encoders);
        QFETCH(SourceFacts, source);
        QFETCH(QByteArray, expected);
        const Adapted a = adapt(::command(command), names(encoders), source);
        QCOMPARE(a.command.arguments().join(' '), expected);
        QVERIFY(!a.needsSource);
        // The log must agree with the result in both directions: a rewritten command has at least
        // one entry, and an unchanged one has none.
        QCOMPARE(a.changes.isEmpty(), command == expected);
    }

    void trimIsReported()
    {
        // The trim is reported in seconds even though adapting moves -ss to the input, so a caller
        // need not search the rewritten words for it. Without -ss and -t the value is empty.
        const Adapted a = adapt(command("-y -i a.flv -ss 30 -t 60.5 -vn o.mp3"), {});
        QVERIFY(a.trim);
        QCOMPARE(a.trim->start, 30.0);
        QCOMPARE(a.trim->length, 60.5);
        QVERIFY(!adapt(command("-y -i a.flv -vn o.mp3"), {}).trim);
        // One text has the length first, the other has the seek already on the input with other
        // options in between. Both must report the same start and length.
        for (const char* text :
             {"-y -i a.flv -t 60.5 -ss 30 -vn o.mp3", "-ss 30 -y -i a.flv -vn -t 60.5 o.mp3"}) {
            const Adapted reordered = adapt(command(text), {});
            QVERIFY2(reordered.trim, text);
            QCOMPARE(reordered.trim->start, 30.0);
            QCOMPARE(reordered.trim->length, 60.5);
        }
    }

    void h263OrMpeg1WithoutSourceFactsAsksForThem()
    {
        // Without the size no H.263 frame can be chosen, so the command comes back untouched with
        // needsSource set. Given the facts, the same command is adapted in the table above.
        const Adapted a = adapt(command("-y -i a.flv -vcodec h263 o.3gp"), {});
        QVERIFY(a.needsSource);
        QCOMPARE(a.command.arguments(), words("-y -i a.flv -vcodec h263 o.3gp"));
        QVERIFY(adapt(command("-y -i a.flv -vcodec mpeg1video o.mpg"), {}).needsSource);
    }

    void asksForTheSourceOnlyWhenNeeded_data()
    {
        // These commands are adapted without source facts. needsSource tells a caller whether
        // learning them first would matter, so a row with false is one where that effort can be
        // spared.
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("needsSource");
        QTest::newRow("a fixed size needs the picture's shape")
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 320x240 o.avi") << true;
        QTest::newRow("a device file needs the rate")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -coder 0 o.mp4") << true;
        QTest::newRow("the source's own size")
            << QByteArray("-y -i a.flv -vcodec wmv1 o.wmv") << false;
        QTest::newRow("General MP4 with the source's size")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k o.mp4") << false;
        // A size is present, but -vn leaves no picture to fit into it, so the source's shape is of
        // no interest.
        QTest::newRow("audio only")
            << QByteArray("-y -i a.flv -vn -ab 128k -s 320x240 o.mp3") << false;
        QTest::newRow("probe") << QByteArray("-i a.flv -y -f image2 -t 0.001 1.bmp") << false;
    }

    void asksForTheSourceOnlyWhenNeeded()
    {
        QFETCH(QByteArray, command);
        QFETCH(bool, needsSource);
        QCOMPARE(adapt(::command(command), {}).needsSource, needsSource);
    }

    void withoutTheSourceTheChosenSizeIsThePicture()
    {
        // An unreadable source: the run goes ahead (and fails on the source) as designed.
        const Adapted a = adapt(
            command("-y -i a.flv -f mp4 -vcodec libx264 -coder 0 -s 321x241 -acodec aac o.mp4"), {},
            SourceFacts{});
        QVERIFY(a.needsSource);
        QCOMPARE(a.command.arguments().join(' '),
                 QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -coder 0 -profile:v baseline "
                            "-pix_fmt yuv420p -s 320x240 -acodec aac o.mp4"));
    }

    void deviceCommands_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<bool>("device");
        QTest::newRow("iPod MPEG4")
            << QByteArray(
                   "-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -s 320x240 -acodec libfaac o.mp4")
            << true;
        QTest::newRow("iPod H.264")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -level 13 -coder 0 -s 320x240 o.mp4")
            << true;
        QTest::newRow("PSP AVC") << QByteArray("-y -i a.flv -f mp4 -vcodec libx264 -level 21 -s "
                                               "480x272 -coder 1 o.mp4")
                                 << true;
        QTest::newRow("PSP MP4")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -s 320x240 -r 29.97 -b 1024k o.mp4")
            << true;
        // A custom size gives this command the same form as the device rows above, so it is
        // treated as one. The next row, without -s, is not.
        QTest::newRow("General MP4, custom size")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -s 800x600 o.mp4") << true;
        QTest::newRow("General MP4, original")
            << QByteArray("-y -i a.flv -f mp4 -vcodec libxvid -b 1024k -acodec libfaac o.mp4")
            << false;
        QTest::newRow("3GP") << QByteArray("-y -i a.flv -f 3gp -vcodec mpeg4 -r 14.985 -s "
                                           "176x144 o.3gp")
                             << false;
        QTest::newRow("AVI custom")
            << QByteArray("-y -i a.flv -vcodec msmpeg4v2 -s 320x240 o.avi") << false;
        QTest::newRow("MP3") << QByteArray("-y -i a.flv -vn -ab 128k -ac 2 o.mp3") << false;
    }

    void deviceCommands()
    {
        QFETCH(QByteArray, command);
        QFETCH(bool, device);
        QCOMPARE(PortableDevice::isDeviceCommand(::command(command)), device);
    }

    void h264Profiles()
    {
        // Baseline has no CABAC, so a coder of 1 or cabac requires main. The value -1 names no
        // coder, and the empty result means that no profile is to be written.
        QCOMPARE(PortableDevice::h264ProfileFor("0"), QByteArray("baseline"));
        QCOMPARE(PortableDevice::h264ProfileFor("1"), QByteArray("main"));
        QCOMPARE(PortableDevice::h264ProfileFor("cabac"), QByteArray("main"));
        QCOMPARE(PortableDevice::h264ProfileFor("-1"), QByteArray());
        // A profile the command names itself stays.
        const EncoderCommand named =
            command("-y -i a.flv -vcodec libx264 -coder 0 -profile:v high o.mp4");
        // Counting the option catches a second -profile:v, which would override the chosen high;
        // the next check makes sure that the value was not replaced either.
        const Adapted a = adapt(named, {});
        QCOMPARE(a.command.arguments().count("-profile:v"), 1);
        QVERIFY(!a.command.arguments().contains("baseline"));
        // So does a pixel format.
        const Adapted fullRange = adapt(
            command("-y -i a.flv -vcodec libx264 -coder 1 -pix_fmt yuvj420p -s 320x240 o.mp4"), {},
            source(320, 240));
        // Profile and pixel format are handled separately: main is still added for -coder 1, while
        // yuvj420p stays and no yuv420p is written beside it.
        QCOMPARE(
            fullRange.command.arguments().join(' '),
            QByteArray("-y -i a.flv -vcodec libx264 -coder 1 -profile:v main -pix_fmt yuvj420p "
                       "-s 320x240 o.mp4"));
    }

    void h264Levels_data()
    {
        // Levels are written as ten times their number, so 13 is level 1.3. Both the macroblocks
        // in a frame and those per second must fit. At 720x480 that is 45 * 30 = 1350, times 30
        // fps = 40500, exactly the bound of level 3, which therefore counts as fitting.
        QTest::addColumn<FrameSize>("frame");
        QTest::addColumn<double>("rate"); // 0: not known
        QTest::addColumn<int>("designed");
        QTest::addColumn<int>("fitting"); // -1: none
        QTest::newRow("iPod 320x240 at 30") << FrameSize{320, 240} << 30.0 << 13 << 13;
        QTest::newRow("iPhone 480x320 at 30") << FrameSize{480, 320} << 30.0 << 13 << 21;
        // With a rate of 0 only the frame size is judged; 600 macroblocks are too many for level
        // 1.3 at whatever rate.
        QTest::newRow("480x320, rate unknown") << FrameSize{480, 320} << 0.0 << 13 << 21;
        QTest::newRow("PSP 480x272 at 29.97") << FrameSize{480, 272} << 29.97 << 21 << 21;
        QTest::newRow("640x480 at 29.97") << FrameSize{640, 480} << 29.97 << 30 << 30;
        QTest::newRow("640x480 at 60") << FrameSize{640, 480} << 60.0 << 30 << 31;
        QTest::newRow("720x480 at 30, the bound itself") << FrameSize{720, 480} << 30.0 << 30 << 30;
        QTest::newRow("QCIF at 15 in level 1") << FrameSize{176, 144} << 15.0 << 10 << 10;
        // 176x144 is 99 macroblocks. At 15 fps that makes 1485 a second, exactly level 1's limit,
        // and at 30 fps 2970, which needs level 1.1.
        QTest::newRow("QCIF at 30 in level 1") << FrameSize{176, 144} << 30.0 << 10 << 11;
        QTest::newRow("1080p at 30") << FrameSize{1920, 1080} << 30.0 << 13 << 40;
        QTest::newRow("a higher designed level stays") << FrameSize{320, 240} << 25.0 << 30 << 30;
        QTest::newRow("past every level") << FrameSize{4096, 2304} << 60.0 << 13 << -1;
        // Forged sizes whose macroblock count passes the int range.
        QTest::newRow("2^32 macroblocks") << FrameSize{1 << 20, 1 << 20} << 0.0 << 13 << -1;
        QTest::newRow("the largest size") << FrameSize{INT_MAX, INT_MAX} << 30.0 << 13 << -1;
    }

    void h264Levels()
    {
        QFETCH(FrameSize, frame);
        QFETCH(double, rate);
        QFETCH(int, designed);
        QFETCH(int, fitting);
        // lowestFitting() returns an empty optional when no level is high enough, and -1 stands
        // for that in the table. A designed level that already fits is returned as it is, even if
        // a lower one would do.
        QCOMPARE(H264Level::lowestFitting(designed, frame, rate).value_or(-1), fitting);
    }

    void aRaisedLevelIsLogged()
    {
        const Adapted a =
            adapt(command("-y -i a.flv -f mp4 -vcodec libx264 -level 13 -s 480x320 o.mp4"), {},
                  source(480, 320, 30));
        // The log entry names the old and new level along with the frame and rate that forced the
        // change. Below it, parse() is shown to accept both spellings as the same tenfold number,
        // and to return nothing for a word.
        QVERIFY2(a.changes.contains("-level 13 -> 21 (480x320 at 30 fps)"),
                 qPrintable(a.changes.join('|')));
        QCOMPARE(H264Level::parse("1.3"), std::optional<int>(13));
        QCOMPARE(H264Level::parse("30"), std::optional<int>(30));
        QCOMPARE(H264Level::parse("high"), std::optional<int>());
    }

    void playableFrameRates_data()
    {
        // Rates up to 30 are kept. Above that, the source is divided by a whole number so that
        // frames are dropped evenly: 100 / 4 = 25, while 100 / 3 = 33.3 is still too fast. If the
        // quotient is too slow, as with 65 / 3 = 21.7 or 40 / 2 = 20, plain 30 is used despite the
        // uneven dropping.
        QTest::addColumn<double>("source");
        QTest::addColumn<QByteArray>("playable"); // empty: kept
        QTest::newRow("15") << 15.0 << QByteArray();
        QTest::newRow("25") << 25.0 << QByteArray();
        QTest::newRow("29.97") << 29.97 << QByteArray();
        QTest::newRow("30") << 30.0 << QByteArray();
        QTest::newRow("30.3 (a drifting camera)") << 30.3 << QByteArray("30");
        QTest::newRow("40, half would judder less but crawl") << 40.0 << QByteArray("30");
        // 47.95 / 2 = 23.975 is written as the exact fraction 24000/1001, so a long file does not
        // drift as it would with a rounded decimal.
        QTest::newRow("47.95") << 47.95 << QByteArray("24000/1001");
        QTest::newRow("48") << 48.0 << QByteArray("24");
        QTest::newRow("50") << 50.0 << QByteArray("25");
        QTest::newRow("59.94") << 59.94 << QByteArray("30000/1001");
        QTest::newRow("60") << 60.0 << QByteArray("30");
        QTest::newRow("65, a third is too slow") << 65.0 << QByteArray("30");
        QTest::newRow("100") << 100.0 << QByteArray("25");
        QTest::newRow("119.88") << 119.88 << QByteArray("30000/1001");
        QTest::newRow("120") << 120.0 << QByteArray("30");
    }

    void playableFrameRates()
    {
        QFETCH(double, source);
        QFETCH(QByteArray, playable);
        QCOMPARE(PortableDevice::playableFrameRate(source), playable);
    }

    void pictureFits_data()
    {
        // The offset is the even left and top bar. fills says that the picture is close enough to
        // the frame to be stretched over it, in which case adapt() keeps -s and the computed
        // picture and offset go unused.
        QTest::addColumn<double>("aspect");
        QTest::addColumn<FrameSize>("frame");
        QTest::addColumn<FrameSize>("picture");
        QTest::addColumn<QPoint>("offset");
        QTest::addColumn<bool>("fills");
        QTest::newRow("16:9 in 320x240")
            << 16.0 / 9 << FrameSize{320, 240} << FrameSize{320, 180} << QPoint(0, 30) << false;
        QTest::newRow("4:3 in 480x320")
            << 4.0 / 3 << FrameSize{480, 320} << FrameSize{426, 320} << QPoint(26, 0) << false;
        QTest::newRow("4:3 in 320x240")
            << 4.0 / 3 << FrameSize{320, 240} << FrameSize{320, 240} << QPoint(0, 0) << true;
        QTest::newRow("16:9 in 480x272, under 1%")
            << 16.0 / 9 << FrameSize{480, 272} << FrameSize{480, 270} << QPoint(0, 0) << true;
        // 352 * 16 / 9 = 625.78 rounds to 626, already even, and the offset (640 - 626) / 2 = 7
        // becomes 6. The gap is small enough to count as filling; the next row, at 8%, is not.
        QTest::newRow("16:9 in 640x352, 2.3%")
            << 16.0 / 9 << FrameSize{640, 352} << FrameSize{626, 352} << QPoint(6, 0) << true;
        QTest::newRow("4:3 in 176x144, 8%")
            << 4.0 / 3 << FrameSize{176, 144} << FrameSize{176, 132} << QPoint(0, 6) << false;
        // 96 / 2000 rounds to a width of 0, which no scale step could use as a picture width, so
        // it is held at 2. The offset (128 - 2) / 2 = 63 becomes 62.
        QTest::newRow("a sliver stays two pixels")
            << 1.0 / 2000 << FrameSize{128, 96} << FrameSize{2, 96} << QPoint(62, 0) << false;
    }

    void pictureFits()
    {
        QFETCH(double, aspect);
        QFETCH(FrameSize, frame);
        QFETCH(FrameSize, picture);
        QFETCH(QPoint, offset);
        QFETCH(bool, fills);
        const PictureFit fit = fitPicture(aspect, frame);
        QCOMPARE(fit.picture, picture);
        QCOMPARE(QPoint(fit.x, fit.y), offset);
        QCOMPARE(fit.fills(frame), fills);
    }

    void asksTheEncoderOnlyWhenNeeded()
    {
        // libxvid and libamr_nb are replaced depending on which encoders exist, so their list has
        // to be known. libfaac always becomes aac, which needs no question.
        QVERIFY(needsEncoderList(command("-i a -vcodec libxvid o")));
        QVERIFY(needsEncoderList(command("-i a -acodec libamr_nb o")));
        QVERIFY(!needsEncoderList(command("-i a -vcodec libx264 -acodec libfaac o")));
    }

    void nearestH263_data()
    {
        // Nearest does not mean next larger: 160x120 goes up to 176x144, but 192x144 and 240x180
        // go down to it. Sizes beyond either end take the smallest or largest H.263 frame. The
        // picture is fitted into the result afterwards, so a different shape costs bars and no
        // distortion.
        QTest::addColumn<FrameSize>("wanted");
        QTest::addColumn<FrameSize>("expected");
        // Every size the 3GP list offers.
        QTest::newRow("128x96") << FrameSize{128, 96} << FrameSize{128, 96};
        QTest::newRow("160x120") << FrameSize{160, 120} << FrameSize{176, 144};
        QTest::newRow("176x120") << FrameSize{176, 120} << FrameSize{176, 144};
        QTest::newRow("192x144") << FrameSize{192, 144} << FrameSize{176, 144};
        QTest::newRow("240x180") << FrameSize{240, 180} << FrameSize{176, 144};
        QTest::newRow("320x200") << FrameSize{320, 200} << FrameSize{352, 288};
        QTest::newRow("320x240") << FrameSize{320, 240} << FrameSize{352, 288};
        QTest::newRow("352x240") << FrameSize{352, 240} << FrameSize{352, 288};
        QTest::newRow("720x480") << FrameSize{720, 480} << FrameSize{704, 576};
        QTest::newRow("720x576") << FrameSize{720, 576} << FrameSize{704, 576};
        QTest::newRow("tiny") << FrameSize{11, 11} << FrameSize{128, 96};
        QTest::newRow("huge") << FrameSize{2499, 1999} << FrameSize{1408, 1152};
    }

    void nearestH263()
    {
        QFETCH(FrameSize, wanted);
        QFETCH(FrameSize, expected);
        QCOMPARE(nearestH263Size(wanted), expected);
    }

    void mpeg1Rates()
    {
        // An empty result means that the rate can stay. 23.98 is accepted as a rounded 23.976, 35
        // goes to the nearer 30 and not to 50, and rates outside the list take its lowest or
        // highest entry.
        QCOMPARE(mpeg1FrameRate(25), QByteArray());
        QCOMPARE(mpeg1FrameRate(23.98), QByteArray());
        QCOMPARE(mpeg1FrameRate(15), QByteArray("24000/1001"));
        QCOMPARE(mpeg1FrameRate(12), QByteArray("24000/1001"));
        QCOMPARE(mpeg1FrameRate(35), QByteArray("30"));
        QCOMPARE(mpeg1FrameRate(1000), QByteArray("60"));
    }

    void evenSizes_data()
    {
        // Odd numbers are rounded down, so INT_MAX, which is odd, becomes INT_MAX - 1 where
        // rounding up would overflow. A side of 1 is the exception: it becomes 2, because 0 is no
        // usable size.
        QTest::addColumn<FrameSize>("wanted");
        QTest::addColumn<FrameSize>("expected");
        QTest::newRow("even stays") << FrameSize{320, 240} << FrameSize{320, 240};
        QTest::newRow("both odd") << FrameSize{321, 241} << FrameSize{320, 240};
        QTest::newRow("odd height") << FrameSize{320, 241} << FrameSize{320, 240};
        QTest::newRow("odd width") << FrameSize{321, 240} << FrameSize{320, 240};
        QTest::newRow("aspect kept") << FrameSize{641, 361} << FrameSize{640, 360};
        QTest::newRow("smallest") << FrameSize{11, 11} << FrameSize{10, 10};
        QTest::newRow("largest") << FrameSize{2499, 1999} << FrameSize{2498, 1998};
        QTest::newRow("a height past the int range stays large")
            << FrameSize{1, INT_MAX} << FrameSize{2, INT_MAX - 1};
        QTest::newRow("the largest odd size")
            << FrameSize{INT_MAX, INT_MAX} << FrameSize{INT_MAX - 1, INT_MAX - 1};
    }

    void evenSizes()
    {
        QFETCH(FrameSize, wanted);
        QFETCH(FrameSize, expected);
        QCOMPARE(evenSize(wanted), expected);
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the code moc
// generates for it has to be included after the definition. Without it the test slots could not be
// found or linked.
REEL_TEST_MAIN(TestEngineAdaptation, QCoreApplication)
#include "tst_EngineAdaptation.moc"
