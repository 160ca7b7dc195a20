// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/CommandRules.h"
#include "profiles/CommandBuilders.h"
#include "profiles/ConversionSettings.h"
#include "profiles/JobRow.h"
#include "profiles/ProfileCatalogue.h"
#include "run/ProbeCommand.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

namespace
{

// The start shared by the conversion rows: program, -y and one input. It ends in a blank so that
// options can be added directly.
const QByteArray kHead = "\"/d/mp22.dll\" -y -i \"/v/a.flv\" ";

// Why the engine refuses the text; "parse: ..." when it is not one command at all.
QString verdict(const QByteArray& text, bool probe)
{
    // parse() reports through this string, and an empty one means the text was read as one
    // command. Only then is refusal() asked, whose empty answer means the command may run.
    QString why;
    const EncoderCommand command = EncoderCommand::parse(text, &why);
    if (!why.isEmpty())
        return QStringLiteral("parse: ") + why;
    return CommandRules::refusal(command, probe);
}

} // namespace

// Holds the window's command builders and the engine's rules against each other. One test builds
// commands as the window does and expects no objection; the other feeds texts that differ from
// them in one respect or more and expects an exact reason. Both go through verdict(), so parsing
// comes before the rules. A new option or a higher limit in a profile has to be matched in
// CommandRules, or the first test fails.
class TestCommandRules : public QObject
{
    Q_OBJECT

public:
    // The commands are only judged as text, not run, so the sandbox is not needed.
    explicit TestCommandRules(TestSandbox&) {}

private Q_SLOTS:
    // What the window builds passes, every output type with a custom size and a trim.
    void theWindowsCommandsPass()
    {
        const JobRow trimmed{QStringLiteral("120"), QStringLiteral("30"), QStringLiteral("90")};
        // Six types by seven formats, 42 combinations. The type also picks the ending from
        // kEndings, so the table has to keep one entry per type in the same order.
        for (int type = 0; type < 6; ++type) {
            for (int format = 0; format < 7; ++format) {
                // Filled by position, so the values have to follow the order of the members in
                // ConversionSettings.
                const ConversionSettings settings{type,
                                                  format,
                                                  0,
                                                  QStringLiteral("320"),
                                                  QStringLiteral("240"),
                                                  QStringLiteral("768 kbits/s"),
                                                  1};
                static const char* const kEndings[] = {".avi", ".mpg", ".wmv",
                                                       ".mp3", ".mp4", ".3gp"};
                // Input and output both have a blank in their names, so the builder's quoting and
                // the parser's reading of it are tested together.
                const QByteArray text = buildConversionCommand(
                    settings, trimmed, QStringLiteral("/d/mp22.dll"), QStringLiteral("/v/a b.flv"),
                    QStringLiteral("/o/a b") + QLatin1String(kEndings[type]));
                // The builder may give an empty text for a combination; there is no command to
                // judge then.
                if (!text.isEmpty())
                    QCOMPARE(verdict(text, false), QString());
            }
        }
        // Judged with probe set to true, because the picture container image2 is accepted for
        // probes and refused for conversions.
        QCOMPARE(verdict(probeCommand(QStringLiteral("/d/mp22.dll"), QStringLiteral("/v/a.flv"),
                                      QStringLiteral("/p/3.bmp")),
                         true),
                 QString());
        // At their largest: a custom size, the top bitrate of each list.
        for (int type = 0; type < 6; ++type) {
            // Each bitrate is tried with each type. The size of 2499 by 1999 lies just inside the
            // limit of 2500x2000 that the refusals below name.
            for (const char* bitrate : {"380 kbits/s", "2250 kbits/s", "8000 kbits/s"}) {
                const ConversionSettings settings{type,
                                                  0,
                                                  ProfileCatalogue::CustomSize,
                                                  QStringLiteral("2499"),
                                                  QStringLiteral("1999"),
                                                  QLatin1String(bitrate),
                                                  1};
                static const char* const kEndings[] = {".avi", ".mpg", ".wmv",
                                                       ".mp3", ".mp4", ".3gp"};
                const QByteArray text = buildConversionCommand(
                    settings, trimmed, QStringLiteral("/d/mp22.dll"), QStringLiteral("/v/a.flv"),
                    QStringLiteral("/o/a") + QLatin1String(kEndings[type]));
                // Prints the command on failure, since the loops have no row names to tell which
                // combination it was.
                if (!text.isEmpty())
                    QVERIFY2(verdict(text, false).isEmpty(), text.constData());
            }
        }
        // What the engine's adaptation writes passes too.
        QCOMPARE(verdict(kHead + "-vcodec mpeg4 -vtag xvid -profile:v main -pix_fmt yuv420p -vf "
                                 "fps=30,scale=320:180,pad=320:240:0:30,setsar=1 \"/o/a.mp4\"",
                         false),
                 QString());
        // 60000/1001 is about 59.94, just under the limit of 60. The scale here is an expression
        // and still passes, unlike iw*100:ih*100 in the refused rows.
        QCOMPARE(verdict(kHead + "-vcodec mpeg1video -r 60000/1001 -vf "
                                 "scale=trunc(iw/2)*2:trunc(ih/2)*2 -threads 4 \"/o/a.mpg\"",
                         false),
                 QString());
    }

    // The column "says" holds the whole reason. A leading "parse:" means the text failed before
    // CommandRules saw it.
    void othersAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("probe");
        QTest::addColumn<QString>("says");
        QTest::newRow("progress to a file")
            << kHead + "-progress /home/ann/important.txt -vn \"/o/a.mp3\"" << false
            << "the option -progress is none the window's commands use";
        QTest::newRow("pass log") << kHead + "-passlogfile /home/ann/x -vn \"/o/a.mp3\"" << false
                                  << "the option -passlogfile is none the window's commands use";
        // The option's name is enough to refuse it; the reason does not mention the filter inside
        // its value.
        QTest::newRow("filter source reading a device")
            << kHead + "-filter_complex amovie=/dev/zero \"/o/a.mp3\"" << false
            << "the option -filter_complex is none the window's commands use";
        // The option -vf itself is allowed, so its value has to be checked filter by filter. A
        // movie filter would read a file other than the command's input.
        QTest::newRow("movie in a video filter")
            << kHead + "-vf movie=/etc/shadow \"/o/a.mp4\"" << false
            << "the video filter movie is none the engine writes";
        // Brackets name the inputs and outputs of a filter graph. The text is refused as a whole,
        // although scale=2:2 alone would be a known filter.
        QTest::newRow("labels in a video filter")
            << kHead + "-vf [in]scale=2:2[out] \"/o/a.mp4\"" << false
            << "the video filter [in]scale=2:2[out] is not a plain chain";
        // In this command line style a file name after the first output starts another output. The
        // parser stops there, and the reason names both files.
        QTest::newRow("a second output")
            << kHead + "-vn \"/o/a.mp3\" -f avi \"/home/ann/.bashrc\"" << false
            << "parse: the command names a second output /home/ann/.bashrc after /o/a.mp3";
        QTest::newRow("a second input") << kHead + "-i /dev/zero \"/o/a.mp3\"" << false
                                        << "parse: the command names more than one input";
        // Options before -i apply to the input and are judged by their own list: -f is known after
        // the input, but here it would change how the input is opened.
        QTest::newRow("an input option reading elsewhere")
            << QByteArray("\"/d/mp22.dll\" -f lavfi -i \"/v/a.flv\" \"/o/a.mp3\"") << false
            << "the input option -f is none the window's commands use";
        // The ending of the output is judged before the container, so the reason speaks of the
        // file name and not of tee. The next row has an allowed ending and gets as far as the
        // container.
        QTest::newRow("a container of many files")
            << kHead + "-f tee \"/o/a.mp4|/home/ann/.bashrc\"" << false
            << "the output /o/a.mp4|/home/ann/.bashrc ends in none of the window's extensions";
        QTest::newRow("the tee container")
            << kHead + "-f tee \"/o/a.mp4\"" << false
            << "the container tee is none the window's conversions use";
        // No -f is given, so the ending alone would choose the container.
        QTest::newRow("a playlist")
            << kHead + "\"/o/a.m3u8\"" << false
            << "the output /o/a.m3u8 ends in none of the window's extensions";
        // The same container a probe must use is refused here, since a conversion would write a
        // run of numbered pictures.
        QTest::newRow("pictures from a conversion")
            << kHead + "-f image2 \"/o/a%d.mp4\"" << false
            << "the container image2 is none the window's conversions use";
        // The ending .mp3 is allowed, but the name starts with "file:" and not with a slash, so it
        // is no absolute path.
        QTest::newRow("a protocol as the output")
            << kHead + "\"file:/home/ann/.bashrc.mp3\"" << false
            << "the output file:/home/ann/.bashrc.mp3 is no absolute path";
        QTest::newRow("a relative input") << QByteArray("\"/d/mp22.dll\" -y -i a.flv \"/o/a.mp3\"")
                                          << false << "the input a.flv is no absolute path";
        // The options are the right ones in the right order; the length of 10 is what breaks the
        // rule of one picture.
        QTest::newRow("a probe writing more frames")
            << QByteArray("\"/d/mp22.dll\" -i \"/v/a.flv\" -y -f image2 -t 10 \"/p/3.bmp\"") << true
            << "a probe writes one picture with -y -f image2 -t <length>";
        // Has the length 0.001 but the container avi, so the container is what gets named.
        QTest::newRow("a probe in another container")
            << QByteArray("\"/d/mp22.dll\" -i \"/v/a.flv\" -y -f avi -t 0.001 \"/p/3.bmp\"") << true
            << "the container avi is none the window's probes use";
        // Values past what any profile gives, which would run without a bound.
        const QString past = QStringLiteral("%1 is past what the window's commands write (%2)");
        // Two kinds of refusal: a value that can be read but is too large names its limit, and a
        // value that cannot be read as this kind of number names none.
        const QString unreadable = QStringLiteral("%1 has no value the engine can read");
        QTest::newRow("threads past the bound")
            << kHead + "-threads 100000 -vn \"/o/a.mp3\"" << false
            << past.arg(QStringLiteral("the option -threads 100000"), QStringLiteral("at most 16"));
        // A negative count is unreadable rather than past the limit, so the reason gives no upper
        // bound.
        QTest::newRow("negative threads")
            << kHead + "-threads -1 -vn \"/o/a.mp3\"" << false
            << unreadable.arg(QStringLiteral("the option -threads -1"));
        QTest::newRow("frame rate filter past the bound")
            << kHead + "-vf fps=100000 \"/o/a.avi\"" << false
            << past.arg(QStringLiteral("the video filter fps=100000"),
                        QStringLiteral("at most 60 frames a second"));
        // 600000/1001 is about 599.4, so the fraction has to be worked out before it is compared
        // with 60. The reason names the second filter only, as scale=320:240 is within bounds.
        QTest::newRow("frame rate filter as a large fraction")
            << kHead + "-vf scale=320:240,fps=600000/1001 \"/o/a.avi\"" << false
            << past.arg(QStringLiteral("the video filter fps=600000/1001"),
                        QStringLiteral("at most 60 frames a second"));
        QTest::newRow("frame rate past the bound")
            << kHead + "-r 1000 \"/o/a.avi\"" << false
            << past.arg(QStringLiteral("the option -r 1000"),
                        QStringLiteral("at most 60 frames a second"));
        // A rate of zero is treated as no value at all, not as a small one that fits under 60.
        QTest::newRow("no frame rate") << kHead + "-r 0 \"/o/a.avi\"" << false
                                       << unreadable.arg(QStringLiteral("the option -r 0"));
        QTest::newRow("frame size past the bound")
            << kHead + "-s 100000x100000 \"/o/a.avi\"" << false
            << past.arg(QStringLiteral("the option -s 100000x100000"),
                        QStringLiteral("at most 2500x2000"));
        // The width of 1 is fine, but 2147483648 is one more than an int holds. The size counts as
        // unreadable, not as wrapped round to something small.
        QTest::newRow("frame size past the int range")
            << kHead + "-s 1x2147483648 \"/o/a.avi\"" << false
            << unreadable.arg(QStringLiteral("the option -s 1x2147483648"));
        QTest::newRow("scale filter past the bound")
            << kHead + "-vf scale=30000:20000 \"/o/a.avi\"" << false
            << past.arg(QStringLiteral("the video filter scale=30000:20000"),
                        QStringLiteral("at most 2500x2000"));
        // Expressions are not worked out, so this one has no value to compare with 2500x2000 and
        // is refused for that.
        QTest::newRow("scale filter by an expression")
            << kHead + "-vf scale=iw*100:ih*100 \"/o/a.avi\"" << false
            << unreadable.arg(QStringLiteral("the video filter scale=iw*100:ih*100"));
        // The width of 320 fits and the height of 40000 does not; one side past its limit is
        // enough.
        QTest::newRow("pad filter past the bound")
            << kHead + "-vf pad=320:40000:0:0 \"/o/a.avi\"" << false
            << past.arg(QStringLiteral("the video filter pad=320:40000:0:0"),
                        QStringLiteral("at most 2500x2000"));
        QTest::newRow("video bitrate past the bound")
            << kHead + "-b 1000000k \"/o/a.avi\"" << false
            << past.arg(QStringLiteral("the option -b 1000000k"), QStringLiteral("at most 10000k"));
        // No suffix means plain bits: 20000000 is 20000k, twice the limit of 10000k.
        QTest::newRow("buffer past the bound in bits")
            << kHead + "-bufsize 20000000 \"/o/a.avi\"" << false
            << past.arg(QStringLiteral("the option -bufsize 20000000"),
                        QStringLiteral("at most 10000k"));
        // The suffix M counts in millions, so 50M is 50000k and must not be read as a small 50.
        QTest::newRow("rate tolerance in megabits")
            << kHead + "-bt 50M \"/o/a.avi\"" << false
            << past.arg(QStringLiteral("the option -bt 50M"), QStringLiteral("at most 10000k"));
        // 1e400 is beyond the range of a double, so it has no finite value to compare and counts
        // as unreadable.
        QTest::newRow("bitrate of no number")
            << kHead + "-maxrate 1e400k \"/o/a.avi\"" << false
            << unreadable.arg(QStringLiteral("the option -maxrate 1e400k"));
        // Sound has the same limit of 10000k as video bitrates.
        QTest::newRow("sound bitrate past the bound")
            << kHead + "-vn -ab 50000k \"/o/a.mp3\"" << false
            << past.arg(QStringLiteral("the option -ab 50000k"), QStringLiteral("at most 10000k"));
        QTest::newRow("key frame distance past the bound")
            << kHead + "-g 100000 \"/o/a.avi\"" << false
            << past.arg(QStringLiteral("the option -g 100000"), QStringLiteral("at most 300"));
        QTest::newRow("sample rate past the bound")
            << kHead + "-vn -ar 384000 \"/o/a.mp3\"" << false
            << past.arg(QStringLiteral("the option -ar 384000"), QStringLiteral("at most 48000"));
        QTest::newRow("channels past the bound")
            << kHead + "-vn -ac 64 \"/o/a.mp3\"" << false
            << past.arg(QStringLiteral("the option -ac 64"), QStringLiteral("at most 2"));
        // The length and container are fine, but a probe's options are a fixed set, so the extra
        // -r 5 is refused although a conversion may use it.
        QTest::newRow("a probe with more options")
            << QByteArray("\"/d/mp22.dll\" -i \"/v/a.flv\" -y -f image2 -t 0.001 -r 5 \"/p/3.bmp\"")
            << true << "a probe writes one picture with -y -f image2 -t <length>";
    }

    // Compares the full reason, so a text refused on other grounds than the row intends fails too.
    // Rewording a message in the engine means changing the rows here.
    void othersAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, probe);
        QFETCH(QString, says);
        QCOMPARE(verdict(text, probe), says);
    }
};

REEL_TEST_MAIN(TestCommandRules, QCoreApplication)
#include "tst_CommandRules.moc"
