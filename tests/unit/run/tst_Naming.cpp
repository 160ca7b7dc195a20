// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/CommandLine.h"
#include "contract/OutputClaim.h"
#include "contract/PathSeparator.h"
#include "profiles/ProfileCatalogue.h"
#include "run/OutputNaming.h"
#include "run/ProbeCommand.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QSet>
#include <QtTest>

// Checks the text rules that turn a source path into an output path, and the command line that
// writes a bitmap from a source. Base name, extension and free number are tested apart, each on
// plain strings, with the check for taken names passed in as a function. The test of file keys is
// the one that needs real files and links, made in the sandbox, because it compares what paths
// lead to rather than how they are spelt.
class TestNaming : public QObject
{
    Q_OBJECT
public:
    explicit TestNaming(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void baseNameTakesLastSeparatorAndLastDot_data()
    {
        const QString sep{QLatin1Char(kPathSeparator)};
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("base");
        QTest::newRow("last dot") << sep + "Videos" + sep + "clip.final.flv"
                                  << "clip.final";
        QTest::newRow("no separator") << "clip.flv"
                                      << "clip";
        QTest::newRow("no dot") << sep + "v" + sep + "clip"
                                << "clip";
        // The dot before the last separator belongs to the folder and must not cut the name.
        QTest::newRow("dot in folder only") << sep + "v.d" + sep + "clip"
                                            << "clip";
        // A leading dot makes a name hidden and begins no extension: the output of ".flv"
        // is ".flv.avi", hidden as its source.
        QTest::newRow("hidden file") << sep + "v" + sep + ".flv"
                                     << ".flv";
        QTest::newRow("hidden file with extension") << sep + "v" + sep + ".clip.flv"
                                                    << ".clip";
        QTest::newRow("trailing dot") << "clip."
                                      << "clip";
    }
    void baseNameTakesLastSeparatorAndLastDot()
    {
        QFETCH(QString, source);
        QFETCH(QString, base);
        QCOMPARE(OutputNaming::baseName(source), base);
    }

    void extensionFollowsOutputType_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("extension");
        QTest::newRow("AVI") << 0 << 0 << ".avi";
        QTest::newRow("MPEG") << 1 << 3 << ".mpg";
        QTest::newRow("WMV") << 2 << 0 << ".wmv";
        QTest::newRow("MP3") << 3 << 0 << ".mp3";
        QTest::newRow("MP4") << 4 << 6 << ".mp4";
        // For type 5 the format chooses the extension: 0 and 1 give .3gp, 2 and 3 give .3g2.
        QTest::newRow("3GPP (MPEG4)") << 5 << 0 << ".3gp";
        QTest::newRow("3GPP (H.263)") << 5 << 1 << ".3gp";
        QTest::newRow("3GPP2 (MPEG4)") << 5 << 2 << ".3g2";
        QTest::newRow("3GPP2 (H.263)") << 5 << 3 << ".3g2";
        // Types outside 0 to 5 give an empty extension rather than a read beyond the list.
        QTest::newRow("no type") << -1 << 0 << "";
        QTest::newRow("past the list") << 6 << 0 << "";
    }
    void extensionFollowsOutputType()
    {
        QFETCH(int, type);
        QFETCH(int, format);
        QFETCH(QString, extension);
        QCOMPARE(ProfileCatalogue::outputExtension(type, format), extension);
    }

    void distinctOutputPathCountsUpPastTakenNames()
    {
        const QSet<QString> taken{"/out/clip.mp4", "/out/clip (2).mp4"};
        const auto isTaken = [&](const QString& path) { return taken.contains(path); };
        // The plain name is tried first and the numbers begin at 2: "clip.mp4" and "clip (2).mp4"
        // are refused, "clip (3).mp4" is free.
        QCOMPARE(OutputNaming::distinctOutputPath("/out/", "clip", ".mp4", isTaken).value_or(""),
                 QStringLiteral("/out/clip (3).mp4"));
        QCOMPARE(OutputNaming::distinctOutputPath("/out/", "other", ".mp4", isTaken).value_or(""),
                 QStringLiteral("/out/other.mp4"));
    }

    // Naming gives up after a bound, however many names are refused.
    void distinctOutputPathGivesUp()
    {
        int asked = 0;
        // Refuses each name and counts the calls, as ++asked is above 0 from the first call on.
        const auto everyName = [&](const QString&) { return ++asked > 0; };
        QVERIFY(!OutputNaming::distinctOutputPath("/out/", "clip", ".mp4", everyName));
        // The plain name counts as the first try, so with the numbers going up from 2 the last one
        // tried is kMaxNumber.
        QCOMPARE(asked, OutputClaim::kMaxNumber);
        QCOMPARE(OutputClaim::noFreeName("/out/clip.mp4"),
                 QStringLiteral("no free name for clip.mp4 in /out"));
    }

    // A link and its target, and two spellings of one folder, are one file.
    void fileKeysMeetForOneFile()
    {
        const QString root = m_sandbox.root();
        QVERIFY(QDir().mkpath(root + "/real"));
        QFile file(root + "/real/clip.mp4");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(QFile::link(root + "/real", root + "/folderlink"));
        QVERIFY(QFile::link(root + "/real/clip.mp4", root + "/real/alias.mp4"));
        // A path can have several keys, and two paths mean one file as soon as they share one of
        // them.
        const auto meet = [](const QString& a, const QString& b) {
            const QStringList keysA = OutputNaming::fileKeys(a);
            const QStringList keysB = OutputNaming::fileKeys(b);
            return std::any_of(keysA.begin(), keysA.end(),
                               [&](const QString& k) { return keysB.contains(k); });
        };
        QVERIFY(meet(root + "/real/clip.mp4", root + "/folderlink/clip.mp4"));
        QVERIFY(meet(root + "/real/clip.mp4", root + "/real/./clip.mp4"));
        QVERIFY(meet(root + "/real/alias.mp4", root + "/real/clip.mp4"));
        // new.mp4 does not exist, so its keys have to come from resolving the folder it would be
        // in.
        QVERIFY(meet(root + "/real/new.mp4", root + "/folderlink/new.mp4"));
        // Two names in one folder must stay apart, so the folder alone cannot be a key.
        QVERIFY(!meet(root + "/real/clip.mp4", root + "/real/clip (2).mp4"));
    }

    void probeCommandHasItsTabAndQuotedPaths()
    {
        // The whole text is compared byte for byte, including the blank and the tab before -y.
        QCOMPARE(probeCommand("/home/u/Documents/mp22.dll", "/v/my clip.flv", "/app/3.bmp"),
                 QByteArray("\"/home/u/Documents/mp22.dll\" -i \"/v/my clip.flv\" \t-y -f image2 "
                            "-t 0.001 \"/app/3.bmp\""));
        // A quote in a path cannot end its argument early.
        const QByteArray command = probeCommand("/w/mp22.dll", "/v/a\" -y \"b.flv", "/app/1.bmp");
        // Splitting must give back nine arguments with the source as one of them. If its quote
        // ended the argument, the -y inside the name would be read as an option.
        QCOMPARE(CommandLine::splitCommandLine(command),
                 (QList<QByteArray>{"/w/mp22.dll", "-i", "/v/a\" -y \"b.flv", "-y", "-f", "image2",
                                    "-t", "0.001", "/app/1.bmp"}));
        // The number goes in as it is, without padding.
        QCOMPARE(probeBitmapPath("/app/", 12), QStringLiteral("/app/12.bmp"));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestNaming, QCoreApplication)
#include "tst_Naming.moc"
