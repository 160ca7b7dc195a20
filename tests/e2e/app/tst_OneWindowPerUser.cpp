// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"
#include "contract/NativeName.h"
#include "contract/WorkFolders.h"
#include "tests/support/ByteArguments.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

#include <csignal>
#include <cstddef>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int kBoundMs = 20000;

} // namespace

// One window per user, with real programs: a later start of the program brings the running
// window forward and ends, and a window that is gone leaves nothing that keeps the next one
// from starting.
class TestOneWindowPerUser : public QObject
{
    Q_OBJECT
public:
    explicit TestOneWindowPerUser(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    static QString program() { return qEnvironmentVariable("REEL_BIN_DIR") + "/reelpress"; }
    QString media() const { return m_sandbox.root() + "/media/"; }
    static QString lockFile(const QString& stateFolder) { return stateFolder + "window.lock"; }
    QString workCopy() const { return m_sandbox.documentsFolder() + "mp22.dll"; }

    // Whether a live window holds the lock in this state folder.
    static bool windowLockHeld(const QString& stateFolder)
    {
        const int fd =
            ::open(QFile::encodeName(lockFile(stateFolder)).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        ::close(fd);
        return held;
    }

    // The endpoint a running window named in its lock: no secret, as every abstract socket
    // is listed for everyone to see.
    static QByteArray endpointName()
    {
        QFile lock(lockFile(WorkFolders::stateFolder()));
        return lock.open(QIODevice::ReadOnly) ? lock.readLine().trimmed() : QByteArray();
    }

    // Runs a later start of the program with these arguments to its end.
    static void runLater(QProcess& later, const QStringList& arguments,
                         const QString& path = program())
    {
        later.start(path, arguments);
        QVERIFY(later.waitForStarted(kBoundMs));
        // The running side answers from the event loop, which must keep running meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, kBoundMs);
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
    }

    // The program, its engine and its encoder image in the sandbox's program folder, so that
    // what the window writes beside itself stays there.
    QString installedProgram() const
    {
        const QString bin = qEnvironmentVariable("REEL_BIN_DIR") + "/";
        const QString folder = m_sandbox.programFolder();
        for (const char* name : {"reelpress", "kodex"}) {
            if (!QFileInfo::exists(folder + name))
                QFile::copy(bin + name, folder + name);
        }
        QFile::link(bin + "mp22.dll", folder + "mp22.dll");
        return folder + "reelpress";
    }

    static bool makeClip(const QString& path)
    {
        QProcess ffmpeg;
        ffmpeg.start(REEL_FFMPEG_PATH,
                     {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=10",
                      "-t", "2", "-c:v", "flv1", path});
        return ffmpeg.waitForFinished(kBoundMs) && ffmpeg.exitStatus() == QProcess::NormalExit &&
               ffmpeg.exitCode() == 0;
    }

    // Ends a window as a session's end does, and waits for it to close as its user does.
    static void endWindow(QProcess& window)
    {
        QCOMPARE(::kill(pid_t(window.processId()), SIGTERM), 0);
        QVERIFY(window.waitForFinished(kBoundMs));
        QCOMPARE(window.exitStatus(), QProcess::NormalExit);
        QCOMPARE(window.exitCode(), 0);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(media()));
        for (const QString& name : {QStringLiteral("a.flv"), QStringLiteral("line\nbreak.flv"),
                                    QStringLiteral("\u00e9t\u00e9 %41.flv")}) {
            QFile f(media() + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

    void laterStartHandsOverAndEnds()
    {
        SingleInstance running;
        QCOMPARE(running.start(), SingleInstance::Start::First);
        QSignalSpy forward(&running, &SingleInstance::comeForwardRequested);
        QProcess later;
        runLater(later, {});
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(forward.count(), 1);
    }

    // Files named to a later start reach the running window as given, whatever their
    // names hold; a window that cannot take them now refuses them, and the later start says
    // so and ends with 1. Either way the window comes forward.
    void filesHandedToTheRunningWindow_data()
    {
        QTest::addColumn<bool>("hasTaker");
        QTest::addColumn<bool>("takes");
        QTest::newRow("taken") << true << true;
        QTest::newRow("refused while busy") << true << false;
        QTest::newRow("refused before the window is ready") << false << false;
    }

    void filesHandedToTheRunningWindow()
    {
        QFETCH(bool, hasTaker);
        QFETCH(bool, takes);

        SingleInstance running;
        QCOMPARE(running.start(), SingleInstance::Start::First);
        QList<QStringList> handed;
        if (hasTaker) {
            running.setFileTaker([&](const QStringList& files) {
                handed << files;
                return takes;
            });
        }
        QSignalSpy forward(&running, &SingleInstance::comeForwardRequested);
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(media()));
        QProcess later;
        runLater(later, {"a.flv", media() + "line\nbreak.flv", "\u00e9t\u00e9 %41.flv"});
        QVERIFY(QDir::setCurrent(previous));

        QCOMPARE(forward.count(), 1);
        const QStringList given{media() + "a.flv", media() + "line\nbreak.flv",
                                media() + "\u00e9t\u00e9 %41.flv"};
        if (hasTaker)
            QCOMPARE(handed, QList<QStringList>{given});
        if (takes) {
            QCOMPARE(later.exitCode(), 0);
            QCOMPARE(later.readAllStandardError(), QByteArray());
        } else {
            QCOMPARE(later.exitCode(), 1);
            const QByteArray said = later.readAllStandardError();
            QVERIFY2(said.startsWith("reelpress: the running window is checking or converting") &&
                         said.count('\n') == 1,
                     said.constData());
        }
    }

    // A name that is not UTF-8 (a Latin-1 archive's) is found by the later start and reaches
    // the running window as its very bytes.
    void aNameNotUtf8IsHandedOverAsItsBytes()
    {
        const QByteArray latin1 = QFile::encodeName(media()) + "caf\xe9.flv";
        QVERIFY(::close(::open(latin1.constData(), O_WRONLY | O_CREAT, 0600)) == 0);
        SingleInstance running;
        QCOMPARE(running.start(), SingleInstance::Start::First);
        QList<QStringList> handed;
        running.setFileTaker([&](const QStringList& files) {
            handed << files;
            return true;
        });
        QProcess later;
        startWithByteArguments(later, QFile::encodeName(program()), {latin1});
        QVERIFY(later.waitForStarted(kBoundMs));
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, kBoundMs);
        QCOMPARE(later.readAllStandardError(), QByteArray());
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed[0].size(), 1);
        QCOMPARE(NativeName::toBytes(handed[0][0]), latin1);
    }

    // What is not a file is refused by the later start itself, before it reaches the window.
    void laterStartRefusesWhatIsNoFile()
    {
        SingleInstance running;
        QCOMPARE(running.start(), SingleInstance::Start::First);
        bool called = false;
        running.setFileTaker([&](const QStringList&) { return called = true; });
        QProcess later;
        runLater(later, {media() + "a.flv", media() + "missing.flv"});
        QCOMPARE(later.exitCode(), 1);
        QCOMPARE(later.readAllStandardError(),
                 "reelpress: no such file: " + QFile::encodeName(media()) + "missing.flv\n");
        QVERIFY(!called);
    }

    // Another user, who can reach the window's socket as anyone can reach an abstract one,
    // is hung up on unheard: no file goes in, the window does not come forward.
    void otherUserIsHungUpOn()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, to connect as another user");
        SingleInstance running;
        QCOMPARE(running.start(), SingleInstance::Start::First);
        bool called = false;
        running.setFileTaker([&](const QStringList&) { return called = true; });
        QSignalSpy forward(&running, &SingleInstance::comeForwardRequested);
        const QByteArray name = endpointName();
        QVERIFY(!name.isEmpty());
        int verdict[2];
        QCOMPARE(::pipe2(verdict, O_NONBLOCK), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Only calls that are safe after fork() from here on; the verdict is one byte.
            const auto tell = [&](char what) {
                [[maybe_unused]] const ssize_t told = ::write(verdict[1], &what, 1);
                ::_exit(0);
            };
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                tell('u');
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ::memcpy(address.sun_path + 1, name.constData(), size_t(name.size()));
            // An abstract name is as long as its bytes, no NUL after them.
            const auto length =
                socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(name.size()));
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), length) != 0)
                tell('c');
            const char request[] = "open /etc/hostname\nshow\n";
            [[maybe_unused]] const ssize_t sent = ::write(fd, request, sizeof request - 1);
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, kBoundMs) != 1)
                tell('t');
            char answer[8];
            tell(::read(fd, answer, sizeof answer) > 0 ? 'a' : 'h');
        }
        ::close(verdict[1]);
        QVERIFY(child > 0);
        char said = 0;
        const auto heard = [&] { return said != 0 || ::read(verdict[0], &said, 1) == 1; };
        QTRY_VERIFY_WITH_TIMEOUT(heard(), kBoundMs);
        ::close(verdict[0]);
        ::waitpid(child, nullptr, 0);
        QCOMPARE(said, 'h'); // connected, and hung up on without an answer
        QVERIFY(!called);
        QCOMPARE(forward.count(), 0);
    }

    // The first start runs the window; a later one is handed over to it; once the window's
    // process is gone, the next start runs its own.
    void firstStartRunsTheWindow()
    {
        QProcess first;
        first.start(program(), {});
        QVERIFY(first.waitForStarted(kBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(windowLockHeld(WorkFolders::stateFolder()), kBoundMs);
        {
            SingleInstance later;
            QCOMPARE(later.start(), SingleInstance::Start::HandedOver);
        }
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        QVERIFY(first.waitForFinished(kBoundMs));

        SingleInstance next;
        QCOMPARE(next.start(), SingleInstance::Start::First);
    }

    // The runtime folder goes away under a running window (a session's end, a cleaner of the
    // temporary folder). A later start still hands its file to that window and ends, and the
    // window makes its folder and socket again to check the file with the engine. A window
    // that could not agree with it (one with a state folder of its own) runs the same work
    // copy: closing it leaves the copy to the first window, and the last to close removes it.
    void runtimeFolderRemovedUnderTheWindow()
    {
        const QString installed = installedProgram();
        const QString clip = media() + "clip.flv";
        QVERIFY(makeClip(clip));
        QProcess first;
        QProcess second;
        // A window left by a failed check would hold the lock for the tests after it.
        const auto end = qScopeGuard([&] {
            first.kill();
            second.kill();
            first.waitForFinished(kBoundMs);
            second.waitForFinished(kBoundMs);
        });
        first.start(installed, {});
        QVERIFY(first.waitForStarted(kBoundMs));
        const QString folder = m_sandbox.runtimeFolder() + "/reelpress";
        const QString socket = folder + "/w" + QString::number(first.processId());
        QTRY_VERIFY_WITH_TIMEOUT(windowLockHeld(WorkFolders::stateFolder()), kBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), kBoundMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(workCopy()), kBoundMs);
        QVERIFY(QDir(folder).removeRecursively());

        QProcess later;
        runLater(later, {clip}, installed);
        QCOMPARE(later.readAllStandardError(), QByteArray());
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(socket), kBoundMs);
        QCOMPARE(QFileInfo(folder).permissions() & 0x0077, QFileDevice::Permissions());
        const auto logged = [this, &clip] {
            QFile log(m_sandbox.documentsFolder() + "kodex.log");
            return log.open(QIODevice::ReadOnly) && log.readAll().contains(clip.toUtf8());
        };
        QTRY_VERIFY_WITH_TIMEOUT(logged(), kBoundMs);

        QProcessEnvironment apart = QProcessEnvironment::systemEnvironment();
        apart.insert("XDG_STATE_HOME", m_sandbox.root() + "/state-apart");
        second.setProcessEnvironment(apart);
        second.start(installed, {});
        QVERIFY(second.waitForStarted(kBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(windowLockHeld(m_sandbox.root() + "/state-apart/reelpress/"),
                                 kBoundMs);
        QProcess toSecond; // answered once the second window runs its event loop
        toSecond.setProcessEnvironment(apart);
        runLater(toSecond, {}, installed);
        QCOMPARE(toSecond.exitCode(), 0);
        endWindow(second);
        QVERIFY(QFile::exists(workCopy()));
        endWindow(first);
        QVERIFY(!QFile::exists(workCopy()));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestOneWindowPerUser, QCoreApplication)
#include "tst_OneWindowPerUser.moc"
