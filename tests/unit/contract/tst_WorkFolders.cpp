// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/WorkFolders.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The program folder and the work folder every path is built on.
class TestWorkFolders : public QObject
{
    Q_OBJECT

public:
    explicit TestWorkFolders(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;
    // HOME and TMPDIR as they were before the test, so that cleanup() can put them back.
    QByteArray m_home;
    QByteArray m_tmp;

private Q_SLOTS:
    void init()
    {
        m_home = qgetenv("HOME");
        m_tmp = qgetenv("TMPDIR");
    }

    // Qt Test runs this after a failed test as well, so a changed HOME or TMPDIR does not reach
    // the next one.
    void cleanup()
    {
        qputenv("HOME", m_home);
        qputenv("TMPDIR", m_tmp);
    }

    void programFolder_data()
    {
        QTest::addColumn<QString>("programFile");
        QTest::addColumn<QString>("folder");
        QTest::newRow("installed") << "/opt/reelpress/reelpress"
                                   << "/opt/reelpress/";
        // The separator belongs to the folder, so cutting the file name off "/reelpress" leaves
        // "/" and not an empty string.
        QTest::newRow("root folder keeps one separator") << "/reelpress"
                                                         << "/";
        QTest::newRow("blanks in the path") << "/home/a b/Reel Press/reelpress"
                                            << "/home/a b/Reel Press/";
        // With no folder to cut out, the result is "/" too; callers can append a file name in
        // either case.
        QTest::newRow("no separator at all") << "reelpress"
                                             << "/";
    }

    void programFolder()
    {
        QFETCH(QString, programFile);
        QFETCH(QString, folder);
        QCOMPARE(WorkFolders::programFolder(programFile), folder);
    }

    void trailingSeparator_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("appended") << "/tmp"
                                  << "/tmp/";
        QTest::newRow("not doubled") << "/tmp/"
                                     << "/tmp/";
        QTest::newRow("root") << "/"
                              << "/";
        // An empty path becomes "/", which is the root folder and not the current one.
        QTest::newRow("empty") << ""
                               << "/";
    }

    void trailingSeparator()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(WorkFolders::withTrailingSeparator(path), expected);
    }

    // Runs with HOME as the test found it; the tests below point it elsewhere.
    void documentsFolder() { QCOMPARE(WorkFolders::workFolder(), m_sandbox.documentsFolder()); }

    void missingDocumentsFolderIsCreated()
    {
        // The test does not create this home, so workFolder() has to make the folders above
        // Documents too. The call both names the folder and creates it.
        const QString home = m_sandbox.root() + QStringLiteral("/fresh-home");
        qputenv("HOME", QFile::encodeName(home));
        QCOMPARE(WorkFolders::workFolder(), home + QStringLiteral("/Documents/"));
        QVERIFY(QFileInfo(home + QStringLiteral("/Documents")).isDir());
    }

    // A home below a plain file: no documents folder can exist there.
    void unavailableDocumentsFallBackToTemp()
    {
        // A path that runs through a plain file cannot be made into a folder, so creating
        // Documents below it must fail, whatever rights the user has.
        const QString blocker = m_sandbox.root() + QStringLiteral("/plain-file");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        qputenv("HOME", QFile::encodeName(blocker + QStringLiteral("/home")));
        const QString tmp = m_sandbox.root() + QStringLiteral("/tmp");
        // TMPDIR already ends in a separator here, and the result must not get a second one.
        qputenv("TMPDIR", QFile::encodeName(tmp + QStringLiteral("/")));
        QCOMPARE(WorkFolders::workFolder(), tmp + QStringLiteral("/"));
    }

    // The fallback path is returned although no such folder exists. A returned path is therefore
    // no proof that the folder is there, and callers still have to handle a failed open.
    void missingTempFolderIsStillNamed()
    {
        // Named apart from the blocker of the test above, so neither depends on what the other
        // left in the sandbox.
        const QString blocker = m_sandbox.root() + QStringLiteral("/plain-file2");
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        qputenv("HOME", QFile::encodeName(blocker + QStringLiteral("/home")));
        const QString missing = m_sandbox.root() + QStringLiteral("/gone");
        // Given without a separator this time; workFolder() adds it.
        qputenv("TMPDIR", QFile::encodeName(missing));
        QCOMPARE(WorkFolders::workFolder(), missing + QStringLiteral("/"));
    }
};

REEL_TEST_MAIN(TestWorkFolders, QCoreApplication)
#include "tst_WorkFolders.moc"
