// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/EncoderCommand.h"
#include "profiles/CommandBuilders.h"
#include "profiles/ConversionSettings.h"
#include "profiles/JobRow.h"
#include "profiles/ProfileCatalogue.h"
#include "run/ProbeCommand.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

namespace
{

// Checks that a command text can be taken apart into encoder, input, output and options and put
// together again without loss. The first test feeds the parser with what the program's own
// builders produce, for path sets crossed with catalogue choices and job rows, and compares parts
// and rendered bytes. The others use short handwritten commands to fix how options get their
// values, how an edited command is rendered, and which reason is given for a text that is refused.
// Parsing reports through the string passed by pointer, which stays empty on success.
struct Paths {
    QString encoder;
    QString source;
    QString output;
};

// The second set puts -i and -y between blanks and quotes inside file names, so a parser that
// searched the text instead of splitting it into arguments would take them for options. In the
// third set all three paths end in a backslash, right where the closing quote follows.
const Paths kPathSets[] = {
    {QStringLiteral("/home/ann/Documents/mp22.dll"), QStringLiteral("/home/ann/clip.flv"),
     QStringLiteral("/home/ann/OutputMP4/clip.mp4")},
    {QStringLiteral("/home/ann/My Documents/mp22.dll"),
     QStringLiteral("/v/say \"cheese\" -i x.flv"), QStringLiteral("/out/\"q\" -y \"x.mp4")},
    {QStringLiteral("C:\\Work\\\\"), QStringLiteral("/in/a\tb\\"),
     QStringLiteral("/out/a\t\\\"b\\")},
    {QString::fromUtf8("/tmp/Ölfilm/mp22.dll"), QString::fromUtf8("/home/ann/été \"日本\".flv"),
     QString::fromUtf8("/out/été.3gp")},
};

// The values go in by member order and are all strings, so the compiler would not notice if
// members of JobRow changed places.
const JobRow kRows[] = {
    {QStringLiteral("120"), QStringLiteral("0"), QStringLiteral("120")},
    {QStringLiteral("120"), QStringLiteral("30"), QStringLiteral("90")},
    {QStringLiteral("120"), QStringLiteral("0"), QStringLiteral("60")},
};

// Every choice the catalogue offers, each frame size and bitrate entry once.
QList<ConversionSettings> everyChoice()
{
    using namespace ProfileCatalogue;
    QList<ConversionSettings> choices;
    // Walks the type values as consecutive numbers; a type outside Avi to ThreeGp would not be
    // covered.
    for (int type = Avi; type <= ThreeGp; ++type) {
        const OutputTypeProfile* profile = outputTypeProfile(type);
        // A type without a format list still gets one pass, with format 0; the size loop below
        // does the same for an empty size list.
        const int formats = qMax(1, int(profile->videoFormats.size()));
        for (int format = 0; format < formats; ++format) {
            // Only Mp4 takes its sizes and bitrates from the device format; for the other types
            // the pointer is null and the profile's lists are used.
            const Mp4DeviceFormat* device = type == Mp4 ? mp4DeviceFormat(format) : nullptr;
            const QStringList sizes = device ? device->frameSizes : profile->frameSizes;
            // Outside Mp4, the profile's own bitrates count only where they replace the list;
            // otherwise the general video list is taken.
            const QStringList bitrates = bitrateEntries(
                device ? device->bitrates
                       : (profile->bitrateFill == ListFill::Replace ? profile->bitrates
                                                                    : BitrateList::GeneralVideo));
            for (int size = 0; size < qMax(1, int(sizes.size())); ++size) {
                // The check keeps at() within range on the single pass made for an empty size
                // list.
                SizeTexts texts =
                    size < sizes.size() ? sizeTextsOfEntry(sizes.at(size)) : SizeTexts{};
                // An entry that yields no width, like the missing entry above, gets 320 by 240, so
                // that each setting carries a frame size.
                if (texts.width.isEmpty())
                    texts = {QStringLiteral("320"), QStringLiteral("240")};
                for (const QString& bitrate : bitrates) {
                    // Both channel values are tried with each size and bitrate: five sizes and
                    // four bitrates would add 5 * 4 * 2 = 40 settings for one format.
                    for (int channels : {0, 1})
                        choices << ConversionSettings{type,         format,  size,    texts.width,
                                                      texts.height, bitrate, channels};
                }
            }
        }
    }
    return choices;
}

} // namespace

class TestEncoderCommand : public QObject
{
    Q_OBJECT

public:
    explicit TestEncoderCommand(TestSandbox&) {}

private Q_SLOTS:
    void everyBuiltCommandParsesAndRendersBack()
    {
        // Counts the commands really checked. Empty texts are skipped below, so without the bound
        // at the end the test would pass even if the builder returned nothing at all.
        int commands = 0;
        for (const Paths& paths : kPathSets) {
            for (const ConversionSettings& settings : everyChoice()) {
                for (const JobRow& row : kRows) {
                    const QByteArray text = buildConversionCommand(settings, row, paths.encoder,
                                                                   paths.source, paths.output);
                    if (text.isEmpty())
                        continue;
                    // Declared anew for each command, so a reason left by an earlier one cannot be
                    // mistaken for this one's.
                    QString why;
                    const EncoderCommand command = EncoderCommand::parse(text, &why);
                    QVERIFY2(why.isEmpty(), qPrintable(why + QStringLiteral(": ") + text));
                    QCOMPARE(command.encoder, paths.encoder.toUtf8());
                    QCOMPARE(command.input, paths.source.toUtf8());
                    QCOMPARE(command.output, paths.output.toUtf8());
                    QCOMPARE(command.inputOptions.words(), QList<QByteArray>{"-y"});
                    // An unedited command must come back byte for byte, not merely with the same
                    // arguments.
                    QCOMPARE(command.render(), text);
                    ++commands;
                }
            }
            // The probe does not depend on settings or rows, so one per path set is enough.
            const QByteArray probe =
                probeCommand(paths.encoder, paths.source, QStringLiteral("/tmp/7.bmp"));
            QString why;
            const EncoderCommand command = EncoderCommand::parse(probe, &why);
            QVERIFY2(why.isEmpty(), qPrintable(why));
            QCOMPARE(command.input, paths.source.toUtf8());
            // Here -y stands after the input and so belongs to the output options, unlike in the
            // conversion commands above: the place relative to -i decides, not the option's name.
            QCOMPARE(command.outputOptions.words(),
                     (QList<QByteArray>{"-y", "-f", "image2", "-t", "0.001"}));
            QCOMPARE(command.output, QByteArray("/tmp/7.bmp"));
            QCOMPARE(command.render(), probe);
        }
        // Every output type, format, size and bitrate entry was built.
        QVERIFY(commands > 1000);
    }

    void optionsKeepTheirValues()
    {
        QString why;
        const EncoderCommand command = EncoderCommand::parse(
            "\"e\" -y -ss 5 -i \"in\" -ss 30 -t 60 -vn -ab 128k -ac 2 \"out\"", &why);
        QVERIFY(why.isEmpty());
        // The flag tells an option without a value from one that has it. The -ss 5 before -i stays
        // apart from the -ss 30 after it.
        QCOMPARE(command.inputOptions, (EncoderOptions{{"-y", {}, false}, {"-ss", "5", true}}));
        QCOMPARE(command.outputOptions.words(),
                 (QList<QByteArray>{"-ss", "30", "-t", "60", "-vn", "-ab", "128k", "-ac", "2"}));
        // Any of the listed names may match: -acodec is absent here, so the value of -ab is
        // returned.
        QCOMPARE(command.outputOptions.valueOf({"-acodec", "-ab"}), QByteArray("128k"));
        QVERIFY(command.outputOptions.has("-vn"));
        QVERIFY(!command.inputOptions.has("-vn"));
        // A value that looks like an option is still a value.
        const EncoderCommand dashed = EncoderCommand::parse("e -i in -vf -vn out", &why);
        QVERIFY(why.isEmpty());
        QVERIFY(!dashed.outputOptions.has("-vn"));
        QCOMPARE(dashed.outputOptions.valueOf({"-vf"}), QByteArray("-vn"));
    }

    void anEditedCommandRendersWithBlanks()
    {
        QString why;
        EncoderCommand command =
            EncoderCommand::parse("\"e\"  -y -i \"in\" \t-s 320x240 \"out\"", &why);
        // Before any edit the original spacing is kept, including the double blank and the tab.
        QCOMPARE(command.render(), QByteArray("\"e\"  -y -i \"in\" \t-s 320x240 \"out\""));
        // Changing the options makes the old text stale, so rendering must build a new one: single
        // blanks between the words, and quotes round the new value because it contains a blank.
        command.outputOptions << EncoderOption{"-vf", "drawtext=text='a b'", true};
        QCOMPARE(command.render(), QByteArray("\"e\" -y -i \"in\" -s 320x240 -vf "
                                              "\"drawtext=text='a b'\" \"out\""));
        QCOMPARE(EncoderCommand::parse(command.render(), &why).arguments(), command.arguments());
    }

    void refusesWhatIsNotOneCommand_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        QTest::newRow("empty") << QByteArray("  ") << "the command is empty";
        // -y takes no value, so out is a bare word standing where only options may come before -i.
        QTest::newRow("no input") << QByteArray("e -y out")
                                  << "the command names out before its input";
        QTest::newRow("input without a name") << QByteArray("e -y -i") << "-i names no input";
        QTest::newRow("two inputs")
            << QByteArray("e -i a -i b out") << "the command names more than one input";
        // The 2 is taken as the value of -ac, which leaves no word to be the output.
        QTest::newRow("no output") << QByteArray("e -i a -ac 2") << "the command names no output";
        QTest::newRow("empty output") << QByteArray("e -i a \"\"") << "the command names no output";
        // The option is refused for standing after the output, before its missing value matters.
        QTest::newRow("option without a value")
            << QByteArray("e -i a out -ac") << "options follow the output out";
        // avi is read as the value of -f, and the path after it is then a bare word. That second
        // file is named as the reason rather than the options after out, so parsing must go on
        // past them.
        QTest::newRow("a second output")
            << QByteArray("e -i a out -f avi /home/ann/.bashrc")
            << "the command names a second output /home/ann/.bashrc after out";
        QTest::newRow("a second output right after")
            << QByteArray("e -i a one two") << "the command names a second output two after one";
        QTest::newRow("a value missing at the end")
            << QByteArray("e -i a -ab") << "the option -ab has no value";
        // The length is given because a plain C string would end at the NUL, and the parser would
        // never see it.
        QTest::newRow("NUL") << QByteArray("e -i a out\0.avi", 16)
                             << "a word of the command holds a NUL byte";
    }

    // Compares the whole reason, since several faulty texts differ only in which rule they break
    // first; the returned command is ignored.
    void refusesWhatIsNotOneCommand()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        QString why;
        EncoderCommand::parse(text, &why);
        QCOMPARE(why, reason);
    }
};

REEL_TEST_MAIN(TestEncoderCommand, QCoreApplication)
#include "tst_EncoderCommand.moc"
