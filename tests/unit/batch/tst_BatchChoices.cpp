// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchOptions.h"
#include "batch/CatalogueNames.h"
#include "batch/ProfileChoice.h"
#include "profiles/CommandBuilders.h"
#include "profiles/JobRow.h"
#include "profiles/ProfileCatalogue.h"
#include "tests/support/CommandCases.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

// The command line of reelpress-batch: what it reads, and that its profile choices give the
// very command texts the window's builders give for the same choices.
namespace
{

// The paths are only pasted into command texts, so none of them has to exist. workedExamples
// spells them out in its expected texts, so a change here must be repeated there.
const QString kEncoder = QStringLiteral("/work/mp22.dll");
const QString kSource = QStringLiteral("/in/clip.flv");
const QString kOutput = QStringLiteral("/out/clip.out");
// Unlike kUntrimmed, this row makes the builders write a trimmed command, which lets the same
// settings be compared a second way.
const JobRow kTrimmed{QStringLiteral("120"), QStringLiteral("30"), QStringLiteral("90")};

// The parser expects the program's name in front, as in a process's own argument list, so it is
// added here and the rows hold just what a user would type after it.
ParsedArguments parse(const QStringList& arguments)
{
    return parseBatchArguments(QStringList{QStringLiteral("reelpress-batch")} + arguments);
}

// Runs both stages, parsing and then the choice of a profile. A file name is appended because a
// command line without files is refused before the profile is looked at. An error from either
// stage comes back in the same field, so callers test one text.
ResolvedProfile resolve(const QStringList& arguments)
{
    const ParsedArguments parsed = parse(arguments + QStringList{QStringLiteral("clip.flv")});
    // The settings returned here are mere defaults; they mean something only while the error is
    // empty.
    if (!parsed.error.isEmpty())
        return {ConversionSettings{}, parsed.error};
    return resolveProfile(parsed.options.profile);
}

// Encoder, source and output are held fixed, so two results can differ only through the settings
// or the row.
QByteArray command(const ConversionSettings& settings, const JobRow& row)
{
    return buildConversionCommand(settings, row, kEncoder, kSource, kOutput);
}

} // namespace

// Qt Test runs the slot whose name ends in _data first and then calls its partner once for each
// row. The slots go from parse(), for the options alone, through resolve(), for the settings they
// choose, to command(), for the text those settings give.
class TestBatchChoices : public QObject
{
    Q_OBJECT

public:
    // The sandbox goes unnamed because no test here touches a file: names such as a.flv are never
    // created, so parsing and resolving must work without them.
    explicit TestBatchChoices(TestSandbox&) {}

private Q_SLOTS:
    void readsTheCommandLine_data()
    {
        // A column's type must match the type used to fetch or compare it, or the test fails at
        // run time. Plain literals may fill the QString columns, since Qt Test turns them into
        // QString.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("jobs");
        QTest::addColumn<bool>("recursive");
        QTest::addColumn<QString>("out");
        QTest::addColumn<int>("trimStart"); // -1: no trim
        QTest::addColumn<int>("trimEnd");
        QTest::addColumn<QStringList>("paths");
        // Without -j the count stays 0, a value the option itself cannot give, as "-j 0" is
        // refused in refusesBadUsage.
        QTest::newRow("defaults") << QStringList{"a.flv"} << 0 << false << "" << -1 << -1
                                  << QStringList{"a.flv"};
        QTest::newRow("jobs, folders, output")
            << QStringList{"-r", "-j", "3", "--out", "/o", "in", "b.flv"} << 3 << true << "/o" << -1
            << -1 << QStringList{"in", "b.flv"};
        // -r takes no value, so the j after it is read as the next option and the remaining "4" as
        // its value; in the same way "-o/o" gives the folder "/o".
        QTest::newRow("short options run together")
            << QStringList{"-rj4", "-o/o", "a.flv"} << 4 << true << "/o" << -1 << -1
            << QStringList{"a.flv"};
        // Times are turned into seconds: 00:01:05 is 60 + 5 = 65, and 01:00:00 is 3600.
        QTest::newRow("trim") << QStringList{"--trim", "00:01:05-01:00:00", "a.flv"} << 0 << false
                              << "" << 65 << 3600 << QStringList{"a.flv"};
        // Hours may pass 23 and take three digits: 24 * 3600 = 86400, and 100 * 3600 + 1 = 360001.
        // The row also covers a value joined to its option by an equals sign.
        QTest::newRow("trim past a day") << QStringList{"--trim=24:00:00-100:00:01", "a.flv"} << 0
                                         << false << "" << 86400 << 360001 << QStringList{"a.flv"};
        // Without the "--" this name would be read as -j with a value attached, as in "-rj4"
        // above.
        QTest::newRow("a file named like an option after --")
            << QStringList{"--", "-j.flv"} << 0 << false << "" << -1 << -1 << QStringList{"-j.flv"};
    }
    void readsTheCommandLine()
    {
        QFETCH(QStringList, arguments);
        const ParsedArguments parsed = parse(arguments);
        // Checked before the options are read, so that a refused line shows its own message
        // instead of a puzzling mismatch below.
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        const BatchOptions& o = parsed.options;
        QTEST(o.jobs, "jobs");
        QTEST(o.recursive, "recursive");
        QTEST(o.outputFolder, "out");
        // The trim is optional, and -1 stands in for its absence, so a trim starting at 0 would
        // still be told apart from none.
        QTEST(o.trim ? o.trim->start : -1, "trimStart");
        QTEST(o.trim ? o.trim->end : -1, "trimEnd");
        QTEST(o.paths, "paths");
        // No row asks for these, so each row also checks that they stay off and that the encoder's
        // name falls back to ffmpeg.
        QVERIFY(!o.json && !o.printCommands && !o.listProfiles);
        QCOMPARE(o.encoderName, QStringLiteral("ffmpeg"));
    }

    void refusesBadUsage_data()
    {
        // The error column holds a fragment, often just the option's name: the wording may change
        // as long as the message still names what was wrong.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("no files") << QStringList{"--type", "avi"} << "no files";
        QTest::newRow("unknown option") << QStringList{"--fast", "a.flv"} << "Unknown option";
        QTest::newRow("no jobs") << QStringList{"-j", "0", "a.flv"} << "-j";
        QTest::newRow("jobs not a number") << QStringList{"-j", "two", "a.flv"} << "-j";
        // The "-1" has to be taken as the value of --quality; read as an option of its own, it
        // would give a message that does not name --quality.
        QTest::newRow("negative quality") << QStringList{"--quality", "-1", "a.flv"} << "--quality";
        QTest::newRow("bitrate with unit")
            << QStringList{"--bitrate", "1024k", "a.flv"} << "--bitrate";
        // The end must come strictly after the start: 120 to 60 seconds is refused here, and 60 to
        // 60 in the next row.
        QTest::newRow("trim end before start")
            << QStringList{"--trim", "00:02:00-00:01:00", "a.flv"} << "--trim";
        QTest::newRow("trim empty")
            << QStringList{"--trim", "00:01:00-00:01:00", "a.flv"} << "--trim";
        QTest::newRow("trim minutes past 59")
            << QStringList{"--trim", "00:60:00-01:00:00", "a.flv"} << "--trim";
        // 5 comes before 10, so it is the form that is refused: times need hours, minutes and
        // seconds.
        QTest::newRow("trim in seconds") << QStringList{"--trim", "5-10", "a.flv"} << "--trim";
        QTest::newRow("json and printed commands")
            << QStringList{"--json", "--print-commands", "a.flv"} << "choose one";
        QTest::newRow("encoder without printing")
            << QStringList{"--encoder", "/usr/bin/ffmpeg", "a.flv"} << "--encoder";
        // Tasks are counted from 1 up to the count, so both 0/3 and 4/3 fall outside, and a count
        // of 0 leaves no valid task at all.
        QTest::newRow("shard 0") << QStringList{"--shard", "0/3", "a.flv"} << "--shard";
        QTest::newRow("shard past its count")
            << QStringList{"--shard", "4/3", "a.flv"} << "--shard";
        QTest::newRow("shard without count") << QStringList{"--shard", "2", "a.flv"} << "--shard";
        QTest::newRow("shard of none") << QStringList{"--shard", "1/0", "a.flv"} << "--shard";
        QTest::newRow("resume a check")
            << QStringList{"--resume", "--check", "a.flv"} << "--resume";
        // The message names the option that is absent, not the one that was given.
        QTest::newRow("task count without a script")
            << QStringList{"--shard-count", "4", "a.flv"} << "--slurm-script";
        QTest::newRow("no tasks") << QStringList{"--slurm-script", "--shard-count", "0", "a.flv"}
                                  << "--shard-count";
        // The script gives each task its own --shard, taken from the array's task number, so one
        // fixed by the user would clash with it.
        QTest::newRow("script with a shard")
            << QStringList{"--slurm-script", "--shard", "1/2", "a.flv"} << "leave out --shard";
        QTest::newRow("script of printed commands")
            << QStringList{"--slurm-script", "--print-commands", "a.flv"} << "leave out";
        QTest::newRow("script path with a line break")
            << QStringList{"--slurm-script", "in\nx; touch y"} << "line break";
        // The script hands the task to sbatch in a here-document that ends at a line reading
        // END_OF_TASK. A folder holding that line would end the text early, hence the refusal.
        QTest::newRow("script output folder with a line break")
            << QStringList{"--slurm-script", "-o", "out\nEND_OF_TASK", "in"} << "line break";
        QTest::newRow("print0 and json")
            << QStringList{"--print0", "--json", "a.flv"} << "choose one";
    }
    void refusesBadUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const ParsedArguments parsed = parse(arguments);
        // An accepted line leaves the error empty, and an empty text contains none of the
        // fragments, so wrongly accepting a row fails here too.
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    }

    // Listing is excused from the rule that a run without files is refused, which the "no files"
    // row checks.
    void listingNeedsNoFiles()
    {
        const ParsedArguments parsed = parse({QStringLiteral("--list-profiles")});
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QVERIFY(parsed.options.listProfiles);
    }

    // Each row: the options, and the settings the window's lists hold after the same
    // choices. The commands are compared, untrimmed and trimmed.
    void choicesGiveTheWindowsCommands_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<ConversionSettings>("window");
        // The lambda's parameter types let the rows use bare braces, even an empty pair, which the
        // << operator could not turn into a QStringList.
        auto row = [](const char* name, QStringList arguments, ConversionSettings window) {
            QTest::newRow(name) << arguments << window;
        };
        // The values are type, format and size as list positions from 0, then width, height, the
        // bitrate's text and the channels, 0 for mono and 1 for stereo. With nothing chosen, this
        // is iPod (MPEG4) at 320x240.
        row("nothing chosen: the start-up profile", {},
            settingsOf(4, 0, 3, "320", "240", "1024 kbits/s", 1));
        row("AVI", {"--type", "avi"}, settingsOf(0, 0, 1, "320", "240", "500 kbits/s", 1));
        // A size that is not picked from the list lands on position 0, Custom, and brings its own
        // width and height. Letter case does not matter: "AVI" here and "avi" above give the same
        // type.
        row("AVI custom mono", {"--type", "AVI", "--size", "640x480", "--channels", "mono"},
            settingsOf(0, 0, 0, "640", "480", "500 kbits/s", 0));
        row("MPEG2 at 2000", {"--type", "mpeg", "--format", "MPEG2", "--bitrate", "2000"},
            settingsOf(1, 1, 1, "320", "240", "2000 kbits/s", 1));
        row("MPEG lowest quality", {"--type", "mpeg", "--quality", "0"},
            settingsOf(1, 0, 1, "320", "240", "100 kbits/s", 1));
        row("WMV", {"--type", "wmv"}, settingsOf(2, 1, 1, "320", "240", "500 kbits/s", 1));
        // The bare word "custom" picks position 0 and keeps the size already shown, 320x240.
        row("WMV 7, Custom with the shown size",
            {"--type", "wmv", "--format", "windows media 7", "--size", "custom"},
            settingsOf(2, 0, 0, "320", "240", "500 kbits/s", 1));
        // A type may be given by its full name as well. MP3 has no sizes, so its size position is
        // -1.
        row("MP3 highest, mono",
            {"--type", "MP3 (Audio Only)", "--quality", "14", "--channels", "Mono"},
            settingsOf(3, 0, -1, "320", "240", "380 kbits/s", 0));
        // Position 6 lies past this format's bitrates yet gives 768 kbits/s and no error; a
        // refusal starts at 15, beyond the widest slider.
        row("iPod (H.264), a position past its list",
            {"--type", "mp4", "--format", "iPod (H.264)", "--size", "320x240", "--quality", "6",
             "--channels", "stereo"},
            settingsOf(4, 1, 1, "320", "240", "768 kbits/s", 1));
        // Case and punctuation are ignored in names, so "ipod-mpeg4" finds iPod (MPEG4). Positions
        // count from 0, which makes 2 the third bitrate, 512 kbits/s.
        row("iPod (MPEG4) by the slider", {"--format", "ipod-mpeg4", "--quality", "2"},
            settingsOf(4, 0, 3, "320", "240", "512 kbits/s", 1));
        // Here position 0 is a real size, 640x480, and not Custom as it is for AVI, so a position
        // means nothing without its format.
        row("iPhone (H.264) 640x480", {"--format", "iphone h264", "--size", "640x480"},
            settingsOf(4, 3, 0, "640", "480", "768 kbits/s", 1));
        row("PSP (MP4-AVC) 720x480", {"--format", "PSP (MP4-AVC)", "--size", "720x480"},
            settingsOf(4, 4, 0, "720", "480", "768 kbits/s", 1));
        row("PSP (MP4) 160x112", {"--format", "psp (mp4)", "--size", "160x112"},
            settingsOf(4, 5, 1, "160", "112", "1024 kbits/s", 1));
        row("General MP4 Original", {"--format", "General MP4 Video"},
            settingsOf(4, 6, 1, "320", "240", "1024 kbits/s", 1));
        row("General MP4 custom", {"--format", "general mp4 video", "--size", "640x360"},
            settingsOf(4, 6, 0, "640", "360", "1024 kbits/s", 1));
        row("3GP: bitrates kept from start-up", {"--type", "3gp"},
            settingsOf(5, 0, 4, "176", "144", "512 kbits/s", 0));
        // 3GP accepts a bitrate from another type's list: 100 is the lowest of MPEG above. 99,
        // which is in no list, is refused in refusesWhatTheCatalogueOrTheWindowRefuses.
        row("3GPP2 (H.263) 352x288 stereo, a bitrate of another type",
            {"--type", "3gp", "--format", "3GPP2 (H.263)", "--size", "352x288", "--bitrate", "100",
             "--channels", "stereo"},
            settingsOf(5, 3, 10, "352", "288", "100 kbits/s", 1));
        row("3GP custom", {"--type", "3gp", "--size", "400x300"},
            settingsOf(5, 0, 0, "400", "300", "512 kbits/s", 0));
    }
    void choicesGiveTheWindowsCommands()
    {
        QFETCH(QStringList, arguments);
        QFETCH(ConversionSettings, window);
        const ResolvedProfile resolved = resolve(arguments);
        QVERIFY2(resolved.error.isEmpty(), qPrintable(resolved.error));
        // Both sides go through the same builder, so what is compared is the resulting text and
        // not the settings field by field.
        const QByteArray expected = command(window, kUntrimmed);
        // Two empty commands would compare as equal, so the expected one must hold something
        // first.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(command(resolved.settings, kUntrimmed), expected);
        QCOMPARE(command(resolved.settings, kTrimmed), command(window, kTrimmed));
    }

    // The comparison above cannot notice a change in the builders, since it would alter both sides
    // alike. These texts are written out in full and would.
    void workedExamples()
    {
        // "2000 kbits/s" becomes "2000k". The size is at position 1 here, so no -s is written
        // although the settings still hold 320x240; the start-up profile below, at position 3,
        // does write it.
        const ResolvedProfile mpeg =
            resolve({"--type", "mpeg", "--format", "mpeg2", "--bitrate", "2000"});
        QCOMPARE(command(mpeg.settings, kUntrimmed),
                 QByteArray("\"/work/mp22.dll\" -y -i \"/in/clip.flv\" -vcodec mpeg2video -b "
                            "2000k -bt 2200k -ac 2 \"/out/clip.out\""));
        const ResolvedProfile startUp = resolve({});
        QCOMPARE(command(startUp.settings, kUntrimmed),
                 QByteArray("\"/work/mp22.dll\" -y -i \"/in/clip.flv\" -f mp4 -vcodec libxvid -b "
                            "1024k -bufsize 2500k -maxrate 2500k -g 250 -threads auto -s 320x240 "
                            "-acodec libfaac -ac 2 -ab 128k \"/out/clip.out\""));
    }

    // Every size entry of every format can be chosen by its name and by its short form, and
    // gives a command.
    void everySizeOfTheCatalogueCanBeChosen()
    {
        const QStringList types = ProfileCatalogue::outputTypeNames();
        // Fails when a type is added or lost, and keeps an empty list from passing without a
        // single check.
        QCOMPARE(types.size(), 6);
        for (int type = 0; type < types.size(); ++type) {
            // The formats are the same whichever format is asked for, so 0 serves to count them;
            // the sizes depend on the format and are fetched again inside. A format without sizes
            // adds no check.
            for (int format = 0; format < profileLists(type, 0)->formats.size(); ++format) {
                const ProfileLists lists = *profileLists(type, format);
                for (int size = 0; size < lists.sizes.size(); ++size) {
                    const QString entry = lists.sizes.at(size);
                    for (const QString& name : {entry, CatalogueNames::shortName(entry)}) {
                        const ResolvedProfile r =
                            resolve({"--type", types.at(type), "--format", lists.formats.at(format),
                                     "--size", name});
                        // All combinations run within one test without rows, so the message has to
                        // say which one failed.
                        const QString what =
                            types.at(type) + " / " + lists.formats.at(format) + " / " + name;
                        QVERIFY2(r.error.isEmpty(), qPrintable(what + ": " + r.error));
                        // Comparing positions shows that neither name was taken for a neighbouring
                        // entry, which an empty error alone would not reveal.
                        QVERIFY2(r.settings.outputType == type &&
                                     r.settings.videoFormat == format &&
                                     r.settings.frameSize == size,
                                 qPrintable(what));
                        QVERIFY2(!command(r.settings, kUntrimmed).isEmpty(), qPrintable(what));
                    }
                }
            }
        }
    }

    void refusesWhatTheCatalogueOrTheWindowRefuses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown type") << QStringList{"--type", "mkv"} << "no output type \"mkv\"";
        // "ipod" fits both iPod (MPEG4) and iPod (H.264), so the choice is refused instead of
        // taking the first.
        QTest::newRow("ambiguous format") << QStringList{"--format", "ipod"} << "could be";
        // No type or format is given, so the start-up format answers. It has no Custom entry for
        // an unlisted size to fall back on, unlike AVI.
        QTest::newRow("a size the device does not offer")
            << QStringList{"--size", "400x300"} << "no size of iPod (MPEG4)";
        QTest::newRow("odd custom size") << QStringList{"--type", "avi", "--size", "401x300"}
                                         << "The width and height should be multiples of 2.";
        // The limit is exclusive: 2000 itself is refused, which leaves 1998 as the largest even
        // width.
        QTest::newRow("custom too large") << QStringList{"--type", "avi", "--size", "2000x100"}
                                          << "The width and height should be less than 2000.";
        // 18 is even, so it is the lower limit that refuses it and not the rule about multiples of
        // 2.
        QTest::newRow("custom too small") << QStringList{"--type", "3gp", "--size", "18x18"}
                                          << "The width and height should not be less than 20.";
        QTest::newRow("past the widest slider") << QStringList{"--quality", "15"} << "0 to 14";
        // The nearest entry is not taken instead: 1000 is refused although 1024 is offered.
        QTest::newRow("bitrate not in the list")
            << QStringList{"--bitrate", "1000"} << "offers no bitrate of 1000";
        QTest::newRow("3GP bitrate of no list")
            << QStringList{"--type", "3gp", "--bitrate", "99"} << "offers no bitrate of 99";
        // Both options choose the same thing, the bitrate, one by position and one by value, so
        // together they are refused.
        QTest::newRow("quality and bitrate")
            << QStringList{"--quality", "1", "--bitrate", "1024"} << "not both";
        QTest::newRow("MP3 has no size")
            << QStringList{"--type", "mp3", "--size", "original"} << "no frame size";
        QTest::newRow("unknown channels")
            << QStringList{"--channels", "surround"} << "no channel choice";
    }
    void refusesWhatTheCatalogueOrTheWindowRefuses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const ResolvedProfile resolved = resolve(arguments);
        QVERIFY2(resolved.error.contains(error), qPrintable(resolved.error));
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
REEL_TEST_MAIN(TestBatchChoices, QCoreApplication)
#include "tst_BatchChoices.moc"
