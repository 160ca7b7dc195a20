// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/OutputClaim.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QtTest>

#include <unistd.h>

// A run's hold on an output name: written under a hidden name that keeps the extension, held
// against every other run while it lives, put in place whole or not at all.
class TestOutputClaim : public QObject
{
    Q_OBJECT

public:
    explicit TestOutputClaim(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString folder() const { return m_sandbox.root() + QStringLiteral("/out"); }
    QString output() const { return folder() + QStringLiteral("/talk.mp4"); }

    // Every name in the folder, hidden ones too.
    QStringList names() const
    {
        return QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                        QDir::Name);
    }

    static void write(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    static QByteArray read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    void init()
    {
        QDir(folder()).removeRecursively();
        QVERIFY(QDir().mkpath(folder()));
    }

    void temporaryNameKeepsTheExtension_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("temporary");
        QTest::newRow("extension") << "/o/talk.mp4"
                                   << "/o/.talk.partial.mp4";
        QTest::newRow("two dots") << "/o/a.b.3gp"
                                  << "/o/.a.b.partial.3gp";
        QTest::newRow("blank and bracket") << "/o/my talk (2).avi"
                                           << "/o/.my talk (2).partial.avi";
        QTest::newRow("no extension") << "/o/talk"
                                      << "/o/.talk.partial";
        QTest::newRow("hidden output") << "/o/.flv.avi"
                                       << "/o/..flv.partial.avi";
    }
    void temporaryNameKeepsTheExtension()
    {
        QFETCH(QString, output);
        QFETCH(QString, temporary);
        QCOMPARE(OutputClaim::temporaryPathOf(output), temporary);
    }

    // While one run holds a name, no other claim of it succeeds and the name counts as held;
    // the output's own name stays free of what is written until it is put in place, replacing
    // an older file there.
    void heldUntilPlacedWhole()
    {
        write(output(), "older finished file");
        OutputClaim claim;
        QString why;
        QVERIFY2(claim.take(output(), &why), qPrintable(why));
        QCOMPARE(claim.temporaryPath(), OutputClaim::temporaryPathOf(output()));
        QVERIFY(OutputClaim::isHeld(output()));

        OutputClaim rival;
        QVERIFY(!rival.take(output(), &why));
        QCOMPARE(why, output() + " is being written by another run");
        OutputClaim::removeAbandoned(output());
        QVERIFY(QFile::exists(claim.temporaryPath()));

        write(claim.temporaryPath(), "new output");
        QCOMPARE(read(output()), QByteArray("older finished file"));
        QVERIFY2(claim.place(&why), qPrintable(why));
        QCOMPARE(read(output()), QByteArray("new output"));
        QCOMPARE(names(), QStringList{"talk.mp4"});
        QCOMPARE(claim.placedPath(), output());
        // Placed, it stays held while the claim lives: a run naming its output meanwhile
        // names around it.
        QVERIFY(OutputClaim::isHeld(output()));
        claim.release();
        QVERIFY(!OutputClaim::isHeld(output()));
        QCOMPARE(read(output()), QByteArray("new output"));
    }

    void numberedNameKeepsTheExtension_data()
    {
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("numbered");
        QTest::newRow("extension") << "/o/talk.mp4" << 2 << "/o/talk (2).mp4";
        QTest::newRow("two dots") << "/o/a.b.3gp" << 12 << "/o/a.b (12).3gp";
        QTest::newRow("hidden output") << "/o/.flv.avi" << 3 << "/o/.flv (3).avi";
        QTest::newRow("no extension, dot in folder") << "/o.d/talk" << 2 << "/o.d/talk (2)";
        QTest::newRow("hidden, no extension") << "/o/.talk" << 2 << "/o/.talk (2)";
    }
    void numberedNameKeepsTheExtension()
    {
        QFETCH(QString, output);
        QFETCH(int, number);
        QTEST(OutputClaim::numberedPath(output, number), "numbered");
    }

    // Placing replaces only the file the name held when the output was named; anything that
    // came there since stays, and the output takes the next free numbered name.
    void placingReplacesOnlyTheFileSeen_data()
    {
        QTest::addColumn<bool>("older");       // an older output there when the claim is taken
        QTest::addColumn<QString>("meantime"); // what happens to the name while writing
        QTest::addColumn<QString>("placed");
        QTest::addColumn<QByteArray>("atOwnName");
        QTest::newRow("free") << false << ""
                              << "talk.mp4" << QByteArray("new");
        QTest::newRow("older output") << true << ""
                                      << "talk.mp4" << QByteArray("new");
        QTest::newRow("older output removed meanwhile") << true << "remove"
                                                        << "talk.mp4" << QByteArray("new");
        QTest::newRow("another run placed its file") << false << "write"
                                                     << "talk (2).mp4" << QByteArray("other run");
        QTest::newRow("older output replaced by another run's")
            << true << "replace"
            << "talk (2).mp4" << QByteArray("other run");
        QTest::newRow("a folder came") << false << "folder"
                                       << "talk (2).mp4" << QByteArray();
        QTest::newRow("(2) is being written too") << false << "write, claim (2)"
                                                  << "talk (3).mp4" << QByteArray("other run");
    }
    void placingReplacesOnlyTheFileSeen()
    {
        QFETCH(bool, older);
        QFETCH(QString, meantime);
        QFETCH(QString, placed);
        QFETCH(QByteArray, atOwnName);
        if (older)
            write(output(), "older");
        OutputClaim claim;
        QString why;
        QVERIFY2(claim.take(output(), &why), qPrintable(why));
        write(claim.temporaryPath(), "new");
        OutputClaim rival;
        if (meantime == "remove" || meantime == "replace")
            QVERIFY(QFile::remove(output()));
        if (meantime.startsWith("write") || meantime == "replace")
            write(output(), "other run");
        if (meantime == "folder")
            QVERIFY(QDir().mkdir(output()));
        if (meantime.endsWith("claim (2)"))
            QVERIFY(rival.take(OutputClaim::numberedPath(output(), 2), &why));

        QVERIFY2(claim.place(&why), qPrintable(why));
        QCOMPARE(claim.placedPath(), folder() + '/' + placed);
        QCOMPARE(read(claim.placedPath()), QByteArray("new"));
        QCOMPARE(read(output()), atOwnName);
        QCOMPARE(claim.placedAround().isEmpty(), placed == "talk.mp4");
        QVERIFY(!QFile::exists(claim.temporaryPath()));
        rival.release();
        claim.release();
        QStringList expected{placed};
        if (placed != "talk.mp4")
            expected << "talk.mp4";
        expected.sort();
        QCOMPARE(names(), expected);
    }

    // Every output name that fits the folder can be claimed and placed: the claim's hidden
    // name, and the scratch name it is made from, take a short form; one that does not fit
    // fails with the reason.
    void longNamesTakeAShortHiddenForm()
    {
        const QString wide = QString::fromUtf8("\xc3\xa9"); // two bytes
        QSet<QString> temporaries;
        for (int bytes = 230; bytes <= 256; ++bytes) {
            for (const bool multibyte : {false, true}) {
                QString stem;
                while (QFile::encodeName(stem).size() < bytes - 4)
                    stem += multibyte && QFile::encodeName(stem).size() + 2 <= bytes - 4
                                ? wide
                                : QStringLiteral("x");
                const QString name = stem + QStringLiteral(".avi");
                const QString out = folder() + '/' + name;
                const QString temporary = QFileInfo(OutputClaim::temporaryPathOf(out)).fileName();
                const QString label = QStringLiteral("%1 bytes%2")
                                          .arg(bytes)
                                          .arg(multibyte ? " of two-byte letters" : "");
                QVERIFY2(QFile::encodeName(temporary).size() <= 255 - 9, qPrintable(label));
                QVERIFY2(temporary.startsWith('.') && temporary.endsWith(".partial.avi"),
                         qPrintable(temporary));
                QVERIFY2(!temporaries.contains(temporary), qPrintable(label));
                temporaries.insert(temporary);

                // Too long a name is not taken for a held one.
                QVERIFY2(!OutputClaim::isHeld(out), qPrintable(label));
                OutputClaim claim;
                QString why;
                const bool fits = QFile::encodeName(name).size() <= 255;
                QCOMPARE(claim.take(out, &why), fits);
                if (!fits) {
                    QCOMPARE(why,
                             QStringLiteral("the output name %1 is too long: %2 bytes, where a "
                                            "file name may have at most 255")
                                 .arg(name)
                                 .arg(QFile::encodeName(name).size()));
                    continue;
                }
                write(claim.temporaryPath(), "long");
                QVERIFY2(claim.place(&why), qPrintable(label + ": " + why));
                QCOMPARE(read(out), QByteArray("long"));
            }
        }
    }

    // A claim let go, or given up by its object's end, leaves nothing, and an older file of
    // the output's name stays as it was.
    void releaseLeavesNothing()
    {
        write(output(), "older finished file");
        {
            OutputClaim claim;
            QString why;
            QVERIFY(claim.take(output(), &why));
            write(claim.temporaryPath(), "half");
        }
        QCOMPARE(names(), QStringList{"talk.mp4"});
        OutputClaim claim;
        QString why;
        QVERIFY(claim.take(output(), &why));
        claim.release();
        QCOMPARE(names(), QStringList{"talk.mp4"});
        QCOMPARE(read(output()), QByteArray("older finished file"));
    }

    // What a killed run left (nobody holds it any more) is no claim: it is removed by the next
    // claim of the name and by a clean-up; what is not a plain file there is left alone and
    // keeps the name taken.
    void leftOverIsRemovedButNothingElse_data()
    {
        QTest::addColumn<bool>("plainFile");
        QTest::newRow("file a killed run left") << true;
        QTest::newRow("folder") << false;
    }
    void leftOverIsRemovedButNothingElse()
    {
        QFETCH(bool, plainFile);
        const QString temporary = OutputClaim::temporaryPathOf(output());
        const auto plant = [&] {
            if (plainFile)
                write(temporary, "half written");
            else
                QVERIFY(QDir().mkpath(temporary));
        };
        plant();
        QCOMPARE(OutputClaim::isHeld(output()), !plainFile);
        OutputClaim::removeAbandoned(output());
        QCOMPARE(QFileInfo::exists(temporary), !plainFile);

        plant();
        OutputClaim claim;
        QString why;
        QCOMPARE(claim.take(output(), &why), plainFile);
        QCOMPARE(QFileInfo(temporary).isDir(), !plainFile);
    }

    // A temporary file someone swapped for another is not put in place: the output's name
    // never gets a file this run did not write.
    void swappedFileIsNotPlaced()
    {
        OutputClaim claim;
        QString why;
        QVERIFY(claim.take(output(), &why));
        const QString temporary = claim.temporaryPath();
        QVERIFY(QFile::remove(temporary));
        write(temporary, "someone else's");
        QVERIFY(!claim.place(&why));
        QVERIFY2(why.contains("was moved or replaced"), qPrintable(why));
        QVERIFY(!QFile::exists(output()));
        QCOMPARE(read(temporary), QByteArray("someone else's"));
    }

    // The output folder moved away and a link to another folder put at its name: nothing is
    // placed through the link, and the claim goes from the folder it was made in.
    void swappedFolderIsNotPlaced()
    {
        const QString moved = folder() + QStringLiteral(".moved");
        const QString elsewhere = m_sandbox.root() + QStringLiteral("/elsewhere");
        QDir(moved).removeRecursively();
        QDir(elsewhere).removeRecursively();
        QVERIFY(QDir().mkpath(elsewhere));
        OutputClaim claim;
        QString why;
        QVERIFY(claim.take(output(), &why));
        QCOMPARE(::write(claim.descriptor(), "whole", 5), 5);
        QVERIFY(QDir().rename(folder(), moved));
        QVERIFY(QFile::link(elsewhere, folder()));
        QVERIFY(!claim.place(&why));
        QVERIFY2(why.contains("the output folder " + folder() + " was moved or replaced"),
                 qPrintable(why));
        QVERIFY(!claim.holds());
        QCOMPARE(QDir(moved).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());
        QVERIFY(QFile::remove(folder()));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestOutputClaim, QCoreApplication)
#include "tst_OutputClaim.moc"
