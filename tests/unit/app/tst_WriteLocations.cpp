// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WriteLocations.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QTest>

// Where settings, the default output folder and the probe bitmaps go: beside a program the
// user can write, in the user's own folders otherwise.
class TestWriteLocations : public QObject
{
    Q_OBJECT

public:
    explicit TestWriteLocations(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;
    // The variable's value from before the running test, which cleanup() puts back.
    QByteArray m_configHome;

    // Replaces the whole file on each call. The file object closes at the end of the method, so
    // the lines are written out before the caller asks for the folders.
    void writeUserDirs(const QByteArray& lines)
    {
        QFile f(m_sandbox.home() + QStringLiteral("/.config/user-dirs.dirs"));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lines);
    }

private Q_SLOTS:
    void init() { m_configHome = qgetenv("XDG_CONFIG_HOME"); }

    // QtTest runs this after each test, also after a failed one, so a changed variable or a
    // leftover Videos folder does not reach the next test.
    void cleanup()
    {
        qputenv("XDG_CONFIG_HOME", m_configHome);
        QFile::remove(m_sandbox.home() + QStringLiteral("/.config/user-dirs.dirs"));
        QDir(m_sandbox.home() + QStringLiteral("/Videos")).removeRecursively();
    }

    void choose_data()
    {
        // Whether the folder can be written is handed in as a value, so paths such as
        // /usr/lib/reelpress/ need not exist on the machine that runs the test.
        QTest::addColumn<QString>("programFolder");
        QTest::addColumn<bool>("writable");
        QTest::addColumn<QString>("videos");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("bitmaps");
        QTest::newRow("portable copy keeps everything beside itself")
            << "/home/me/reelpress/" << true << "/home/me/Videos"
            << "/home/me/reelpress/option.ini"
            << "/home/me/reelpress/OutputMP4"
            << "/home/me/reelpress/";
        // The program folder already ends in a separator, so nothing may be added before the name:
        // "/" gives "/option.ini", not "//option.ini".
        QTest::newRow("portable copy in the root folder") << "/" << true << ""
                                                          << "/option.ini"
                                                          << "/OutputMP4"
                                                          << "/";
        QTest::newRow("installed: the user's folders")
            << "/usr/lib/reelpress/" << false << "/home/me/Videos"
            << "/home/me/.config/reelpress/option.ini"
            << "/home/me/Videos/OutputMP4"
            << "/home/me/.cache/reelpress/";
        // Only the output folder falls back to the home folder; settings and bitmaps stay where
        // they are in the row above.
        QTest::newRow("installed without a Videos folder: the home folder")
            << "/usr/lib/reelpress/" << false << ""
            << "/home/me/.config/reelpress/option.ini"
            << "/home/me/OutputMP4"
            << "/home/me/.cache/reelpress/";
        // The videos folder may or may not end in a separator; both forms have to give exactly one
        // before OutputMP4.
        QTest::newRow("Videos with a closing separator")
            << "/opt/reelpress/" << false << "/home/me/Filme/"
            << "/home/me/.config/reelpress/option.ini"
            << "/home/me/Filme/OutputMP4"
            << "/home/me/.cache/reelpress/";
    }

    void choose()
    {
        QFETCH(QString, programFolder);
        QFETCH(bool, writable);
        QFETCH(QString, videos);
        // The values are matched by position: config, cache, videos, home. Only videos changes
        // from row to row.
        const WriteLocations::UserFolders user{QStringLiteral("/home/me/.config"),
                                               QStringLiteral("/home/me/.cache"), videos,
                                               QStringLiteral("/home/me")};
        const WriteLocations::Places places = WriteLocations::choose(programFolder, writable, user);
        QTEST(places.settingsFile, "settings");
        QTEST(places.defaultOutputFolder, "output");
        QTEST(places.bitmapFolder, "bitmaps");
    }

    void userFoldersFromTheEnvironment()
    {
        // This folder is not created, so the variable's value has to be taken as it stands, unlike
        // the videos folder, which has to exist.
        const QString config = m_sandbox.root() + QStringLiteral("/elsewhere/config");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
        QCOMPARE(WriteLocations::userFolders().config, config);
        // Without the variable the config folder follows from the home folder, which the sandbox
        // has set through HOME.
        qunsetenv("XDG_CONFIG_HOME");
        const WriteLocations::UserFolders user = WriteLocations::userFolders();
        QCOMPARE(user.config, m_sandbox.home() + QStringLiteral("/.config"));
        QCOMPARE(user.home, m_sandbox.home());
    }

    // Only a Videos folder that exists counts; the user's own name for it is followed.
    void videosFolder()
    {
        // The sandbox makes no Videos folder, so the first answer is empty.
        QCOMPARE(WriteLocations::userFolders().videos, QString());
        QVERIFY(QDir().mkpath(m_sandbox.home() + QStringLiteral("/Videos")));
        QCOMPARE(WriteLocations::userFolders().videos,
                 m_sandbox.home() + QStringLiteral("/Videos"));
        // Now the user's file decides. Filme does not exist yet, so the answer is empty again
        // although Videos is there: a missing named folder does not fall back to the usual one.
        // $HOME in the line stands for the sandbox's home.
        writeUserDirs("XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
        QCOMPARE(WriteLocations::userFolders().videos, QString());
        QVERIFY(QDir().mkpath(m_sandbox.home() + QStringLiteral("/Filme")));
        QCOMPARE(WriteLocations::userFolders().videos, m_sandbox.home() + QStringLiteral("/Filme"));
    }

    void writableFolder()
    {
        QVERIFY(WriteLocations::isWritableFolder(m_sandbox.programFolder()));
        QVERIFY(!WriteLocations::isWritableFolder(m_sandbox.root() + QStringLiteral("/missing")));
        // The file itself can be written, so the refusal has to come from its not being a folder.
        const QString plain = m_sandbox.root() + QStringLiteral("/plain-file");
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        QVERIFY(!WriteLocations::isWritableFolder(plain));
    }
};

REEL_TEST_MAIN(TestWriteLocations, QCoreApplication)
#include "tst_WriteLocations.moc"
