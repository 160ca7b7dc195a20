// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StartArguments.h"
#include "app/WindowSystem.h"
#include "contract/NativeName.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using Action = StartRequest::Action;
// The test data keeps its columns as QVariant values, so the action's type has to be known to Qt's
// meta-type system before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(StartRequest::Action)

// The command line of the window program, read before any display is needed: files to add,
// help and version, and one-line refusals of what cannot be added.
class TestStartArguments : public QObject
{
    Q_OBJECT

public:
    explicit TestStartArguments(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;
    QString media() const { return m_sandbox.root() + QStringLiteral("/media"); }

private Q_SLOTS:
    // Runs once before the other tests. A folder gets a video's name, so a refusal of it has to
    // come from what it is and not from its ending.
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(media() + QStringLiteral("/folder.flv")));
        // The files stay empty: parse is asked about names here. One name has a blank, one starts
        // like an option and one does not look like a video.
        for (const char* name : {"a.flv", "b c.flv", "-dash.flv", "not video.txt"}) {
            QFile f(media() + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Relative arguments are looked up from the current folder, so "a.flv" in a row means the
        // file in media(). Without this step such rows would be refused as missing files.
        QVERIFY(QDir::setCurrent(media()));
    }

    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("files"); // relative to the media folder

        const QString m = media() + QLatin1Char('/');
        QTest::newRow("nothing") << QStringList{} << Action::Run << 0 << "" << QStringList{};
        QTest::newRow("absolute and relative, in order")
            << QStringList{m + "b c.flv", "a.flv"} << Action::Run << 0 << ""
            << QStringList{"b c.flv", "a.flv"};
        QTest::newRow("any name is given to the probe, as Add does")
            << QStringList{"not video.txt"} << Action::Run << 0 << ""
            << QStringList{"not video.txt"};
        // Both spellings come out as the same full path, with "./" gone, and the repeated file is
        // kept: two arguments give two entries.
        QTest::newRow("the same file twice") << QStringList{"a.flv", "./a.flv"} << Action::Run << 0
                                             << "" << QStringList{"a.flv", "a.flv"};
        // The "--" ends the options and is not a file itself, so one entry remains from two
        // arguments. The row further down without "--" refuses the same name.
        QTest::newRow("a file after --")
            << QStringList{"--", "-dash.flv"} << Action::Run << 0 << "" << QStringList{"-dash.flv"};
        QTest::newRow("help") << QStringList{"--help"} << Action::Help << 0 << "" << QStringList{};
        // Help wins over a file named before it, and that file is dropped: the list of files is
        // empty although a.flv exists.
        QTest::newRow("-h, even after files")
            << QStringList{"a.flv", "-h"} << Action::Help << 0 << "" << QStringList{};
        // The missing file after --version causes no refusal, so the exit status stays 0.
        QTest::newRow("version") << QStringList{"--version", "missing.flv"} << Action::Version << 0
                                 << "" << QStringList{};
        // One bad name refuses the whole start: a.flv exists, yet the list of files is empty. The
        // refusal repeats the name as it was typed, not the full path.
        QTest::newRow("missing file") << QStringList{"a.flv", "missing.flv"} << Action::Refuse << 1
                                      << "no such file: missing.flv" << QStringList{};
        QTest::newRow("folder") << QStringList{"folder.flv"} << Action::Refuse << 1
                                << "a folder, not a file: folder.flv" << QStringList{};
        QTest::newRow("web address")
            << QStringList{"https://example.org/a.flv"} << Action::Refuse << 1
            << "not a local file: https://example.org/a.flv" << QStringList{};
        // The address leads to a file that exists, so the refusal comes from its form alone.
        QTest::newRow("file address") << QStringList{"file://" + m + "a.flv"} << Action::Refuse << 1
                                      << "not a local file: file://" + m + "a.flv" << QStringList{};
        QTest::newRow("empty name")
            << QStringList{""} << Action::Refuse << 1 << "an empty file name" << QStringList{};
        // A wrong option ends with status 2, while a file that cannot be added ends with 1. Only
        // the option is named; the word after it, "offscreen", does not appear in the refusal.
        QTest::newRow("unknown option")
            << QStringList{"-platform", "offscreen"} << Action::Refuse << 2
            << "unknown option -platform (see reelpress --help)" << QStringList{};
        QTest::newRow("a file named like an option, before --")
            << QStringList{"-dash.flv"} << Action::Refuse << 2
            << "unknown option -dash.flv (see reelpress --help)" << QStringList{};
        // With nothing after the dash it is looked up as a file, so the status is 1 for a missing
        // file and not 2 for an unknown option.
        QTest::newRow("a lone dash is a name")
            << QStringList{"-"} << Action::Refuse << 1 << "no such file: -" << QStringList{};
    }

    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Action, action);
        QFETCH(int, exitStatus);
        QFETCH(QString, refusal);
        QFETCH(QStringList, files);

        const StartRequest request = StartArguments::parse(arguments);
        QCOMPARE(request.action, action);
        QCOMPARE(request.exitStatus, exitStatus);
        QCOMPARE(request.refusal, refusal);
        // The whole refusal has to fit one line of a terminal, whatever the row.
        QVERIFY(!request.refusal.contains(QLatin1Char('\n')));
        // The rows hold bare names, while the request holds full paths: "b c.flv" is expected as
        // media() + "/b c.flv". Comparing the lists also checks their order and any repeated
        // entry.
        QStringList expected;
        for (const QString& file : files)
            expected << media() + QLatin1Char('/') + file;
        QCOMPARE(request.files, expected);
    }

    // A name is the argument's bytes, UTF-8 or not: the file it names is found and handed on.
    void namesAreTheArgumentsBytes()
    {
        // The byte e9 followed by a dot is not valid UTF-8, so an ordinary decoding to QString
        // could lose it and the file would no longer be found.
        const QByteArray latin1 = QFile::encodeName(media()) + "/caf\xe9.flv";
        // One check covers both calls: if open fails, it hands -1 to close, which then fails as
        // well.
        QVERIFY(::close(::open(latin1.constData(), O_WRONLY | O_CREAT, 0600)) == 0);
        // Four entries give three arguments, because the program's own name is left out. The "--"
        // is still among them and is dropped only by parse, which leaves two files.
        const char* argv[] = {"reelpress", "caf\xe9.flv", "./caf\xe9.flv", "--"};
        const QStringList arguments = StartArguments::fromArgv(4, argv);
        QCOMPARE(arguments.size(), 3);
        const StartRequest request = StartArguments::parse(arguments);
        QCOMPARE(request.action, Action::Run);
        QCOMPARE(request.files.size(), 2);
        // The plain name and the one with "./" both have to lead back to the exact bytes of the
        // file made above.
        for (const QString& file : request.files)
            QCOMPARE(NativeName::toBytes(file), latin1);
        // This name differs from the existing file in one byte, e8 for e9. A lookup that blurred
        // such bytes into one replacement character could not tell the two apart.
        const char* missing[] = {"reelpress", "caf\xe8.flv"};
        const StartRequest refused = StartArguments::parse(StartArguments::fromArgv(2, missing));
        QCOMPARE(refused.action, Action::Refuse);
        // For display the odd byte is written out as a backslash, an x and two hex digits, so the
        // message is plain text.
        QCOMPARE(NativeName::shown(refused.refusal), QStringLiteral("no such file: caf\\xe8.flv"));
    }

    // help2man makes the manual page from these: a usage line first, a version line with
    // the program's name and version, then the copyright and the licence.
    void helpAndVersionForm()
    {
        QVERIFY(StartArguments::helpText().startsWith(QLatin1String("Usage: reelpress ")));
        QVERIFY(StartArguments::helpText().contains(QLatin1String("\nExit status:\n")));
        const QStringList version = StartArguments::versionText().split(QLatin1Char('\n'));
        // value() gives an empty string for a line that is not there, so a text that is too short
        // fails the comparison instead of reading past the list.
        QCOMPARE(version.value(0), QStringLiteral("reelpress %1").arg(QLatin1String(REEL_VERSION)));
        QVERIFY(version.value(1).startsWith(QLatin1String("Copyright (C) ")));
        QVERIFY(version.value(2).startsWith(QLatin1String("License GPL-3.0-or-later: ")));
    }

    void missingDisplay_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<bool>("missing");

        QTest::newRow("nothing set") << ""
                                     << ""
                                     << "" << true;
        QTest::newRow("X display") << ""
                                   << ":0"
                                   << "" << false;
        QTest::newRow("Wayland display") << ""
                                         << ""
                                         << "wayland-0" << false;
        // A named platform is judged by its own display only: the Wayland display that is set does
        // not help xcb.
        QTest::newRow("xcb without X") << "xcb"
                                       << ""
                                       << "wayland-0" << true;
        QTest::newRow("xcb with X") << "xcb"
                                    << ":1"
                                    << "" << false;
        QTest::newRow("wayland without it") << "wayland"
                                            << ":1"
                                            << "" << true;
        // The variant name counts as Wayland, and any text in the display's name is enough, here
        // "w".
        QTest::newRow("wayland-egl with it") << "wayland-egl"
                                             << ""
                                             << "w" << false;
        // One usable entry in the list is enough: wayland has no display here, but xcb has ":1".
        QTest::newRow("fallback list, second fits") << "wayland;xcb"
                                                    << ":1"
                                                    << "" << false;
        // What follows the colon is options, so "xcb:nograb" needs an X display just as "xcb"
        // does.
        QTest::newRow("plugin options") << "xcb:nograb"
                                        << ""
                                        << "" << true;
        QTest::newRow("offscreen needs none") << "offscreen"
                                              << ""
                                              << "" << false;
        QTest::newRow("vnc needs none") << "vnc:size=800x600"
                                        << ""
                                        << "" << false;
    }

    void missingDisplay()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QFETCH(bool, missing);

        const QString reason = WindowSystem::missingDisplay({platform, display, wayland});
        // An empty reason means that a window can be tried; each missing display gives the same
        // words, whichever platform was named.
        if (missing)
            QCOMPARE(reason, QStringLiteral("cannot open a window: no display "
                                            "(DISPLAY/WAYLAND_DISPLAY unset)"));
        else
            QCOMPARE(reason, QString());
    }

    // Qt alone takes X by default: a Wayland desktop without X gets the window only if it
    // is asked for; a platform the user named, or an X display, is left to Qt.
    void defaultPlatform_data()
    {
        QTest::addColumn<QString>("platform");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("wayland");
        QTest::addColumn<QByteArray>("chosen");
        // This is the one row that names a platform. In the others an empty result leaves the
        // choice to Qt, also when no display is set at all.
        QTest::newRow("Wayland only") << ""
                                      << ""
                                      << "wayland-0" << QByteArray("wayland");
        QTest::newRow("Wayland and X") << ""
                                       << ":0"
                                       << "wayland-0" << QByteArray();
        QTest::newRow("X only") << ""
                                << ":0"
                                << "" << QByteArray();
        QTest::newRow("named by the user") << "xcb"
                                           << ""
                                           << "wayland-0" << QByteArray();
        QTest::newRow("nothing") << ""
                                 << ""
                                 << "" << QByteArray();
    }

    void defaultPlatform()
    {
        QFETCH(QString, platform);
        QFETCH(QString, display);
        QFETCH(QString, wayland);
        QTEST(WindowSystem::defaultPlatform({platform, display, wayland}), "chosen");
    }
};

REEL_TEST_MAIN(TestStartArguments, QCoreApplication)
#include "tst_StartArguments.moc"
