// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/OutputClaim.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>
#include <grp.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace EngineHarness;
using EngineProtocol::ENGINE_DONE;
using EngineProtocol::ENGINE_PROGRESS;

namespace
{

constexpr int kBoundMs = 10000;

sockaddr_un socketAddress(const QByteArray& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    qstrncpy(address.sun_path, path.constData(), sizeof address.sun_path);
    return address;
}

// A process of its own that plays the window: it listens on "w<its pid>", takes the
// engine's connection and then only waits, until the test kills it. Its pid is the
// window number, as a real window's is.
pid_t startWindowProcess(const QString& runtimeFolder)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const QByteArray prefix = QFile::encodeName(runtimeFolder + QStringLiteral("/w"));
    const pid_t child = ::fork();
    if (child == 0) {
        // System calls only from here on.
        char path[sizeof(sockaddr_un::sun_path)] = {};
        std::memcpy(path, prefix.constData(), size_t(prefix.size()));
        char digits[16];
        int n = 0;
        for (pid_t pid = ::getpid(); pid > 0; pid /= 10)
            digits[n++] = char('0' + pid % 10);
        for (int i = 0; i < n; ++i)
            path[prefix.size() + i] = digits[n - 1 - i];
        const sockaddr_un address = socketAddress(path);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) ||
            ::listen(fd, 1) || ::write(ready[1], "r", 1) != 1)
            ::_exit(1);
        const int engine = ::accept(fd, nullptr, nullptr);
        for (;;)
            ::pause();
        (void)engine;
    }
    ::close(ready[1]);
    pollfd waiting{ready[0], POLLIN, 0};
    char byte = 0;
    const bool listening =
        child > 0 && ::poll(&waiting, 1, kBoundMs) == 1 && ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!listening && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

// Another user's attempt at the stop request, through a link of the endpoint it can reach:
// 0 when it was turned away without an answer, 1 when the engine answered.
int askToStopAsAnotherUser(const QByteArray& endpoint)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t nobody = 65534;
        if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
            ::_exit(3);
        const sockaddr_un address = socketAddress(endpoint);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            ::_exit(4);
        // Turned away may mean hung up on before the request is even written.
        const char request[] = "1224 7001 0\n";
        if (::send(fd, request, sizeof request - 1, MSG_NOSIGNAL) != ssize_t(sizeof request - 1))
            ::_exit(0);
        pollfd answer{fd, POLLIN, 0};
        char byte = 0;
        if (::poll(&answer, 1, kBoundMs) != 1)
            ::_exit(2);
        ::_exit(::read(fd, &byte, 1) == 1 ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// The first word of a process's command line: what ps shows for it.
QByteArray argumentZero(qint64 pid)
{
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!cmdline.open(QIODevice::ReadOnly))
        return {};
    const QByteArray words = cmdline.readAll();
    return words.left(words.indexOf('\0'));
}

} // namespace

// The engine never outlives its window and its encoder never outlives the engine, whatever
// ends first; no stop request of another user is heard.
class TestEngineLifetime : public QObject
{
    Q_OBJECT

public:
    explicit TestEngineLifetime(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString path(const QString& name) const { return m_sandbox.root() + QLatin1Char('/') + name; }
    QString stopEndpoint() const { return runtimeFolder() + QStringLiteral("/kodex2"); }

    // A conversion that reads the three-second source in real time, played 1 + loops times:
    // far longer than any bound of these tests unless loops is 0.
    QByteArray slowConversion(const QString& out, int loops = 20) const
    {
        return command(workCopy(m_sandbox), " -y -re -stream_loop " + QByteArray::number(loops) +
                                                " -i " + quoted(path(QStringLiteral("clip.flv"))) +
                                                " -f mp4 -vcodec libx264 -acodec libfaac -ac 2 " +
                                                quoted(out));
    }

    // The run is over: no engine, no encoder, no partial output, no endpoint.
    void expectNothingLeft(EngineRun& run, const QString& out)
    {
        QVERIFY(run.waitForExit(kBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(encodersWriting(out).isEmpty(), kBoundMs);
        QVERIFY(!outputLeft(out));
        QVERIFY(!QFile::exists(stopEndpoint()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(install(m_sandbox));
        QVERIFY(makeClip(path(QStringLiteral("clip.flv")), 3));
    }

    // The window hangs up mid-job (it ended the run, as a stop past its bound does): the
    // engine ends its encoder and removes what it wrote.
    void windowHangsUp()
    {
        const QString out = path(QStringLiteral("hung up.mp4"));
        EngineRun run(m_sandbox);
        run.writeHandOff(slowConversion(out), false);
        run.start();
        QVERIFY(run.waitForMessage(ENGINE_PROGRESS, kBoundMs));
        run.hangUp();
        expectNothingLeft(run, out);
        QCOMPARE(run.exitCode(), 1);
    }

    // The window dies mid-job: the same, and its socket is not left behind.
    void windowKilled()
    {
        const pid_t window = startWindowProcess(runtimeFolder());
        QVERIFY(window > 0);
        const QString socket = runtimeFolder() + QStringLiteral("/w%1").arg(window);
        const QString out = path(QStringLiteral("window killed.mp4"));
        EngineRun run(m_sandbox);
        run.writeHandOff(slowConversion(out), false, window);
        run.start(false);
        QTRY_VERIFY_WITH_TIMEOUT(!encodersWriting(out).isEmpty(), kBoundMs);

        QCOMPARE(::kill(window, SIGKILL), 0);
        QCOMPARE(::waitpid(window, nullptr, 0), window);
        expectNothingLeft(run, out);
        QVERIFY(!QFile::exists(socket));
    }

    // The engine dies mid-job: its encoder dies with it, and the window hears the run end.
    void engineKilled()
    {
        const QString out = path(QStringLiteral("engine killed.mp4"));
        EngineRun run(m_sandbox);
        run.writeHandOff(slowConversion(out), false);
        run.start();
        QVERIFY(run.waitForMessage(ENGINE_PROGRESS, kBoundMs));
        QVERIFY(!encodersWriting(out).isEmpty());
        QCOMPARE(::kill(pid_t(run.processId()), SIGKILL), 0);
        QVERIFY(run.waitForExit(kBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(encodersWriting(out).isEmpty(), kBoundMs);
        QVERIFY(run.values(ENGINE_DONE).isEmpty());
    }

    // Told to end (a logout, a service stop), the engine ends its encoder, removes what it
    // wrote and tells the window the run failed. Its encoder shows by the work copy's name.
    void endSignals_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void endSignals()
    {
        QFETCH(int, signalNumber);
        const QString out = path(QStringLiteral("signalled %1.mp4").arg(signalNumber));
        EngineRun run(m_sandbox);
        run.writeHandOff(slowConversion(out), false);
        run.start();
        QVERIFY(run.waitForMessage(ENGINE_PROGRESS, kBoundMs));
        const QList<qint64> encoders = encodersWriting(out);
        QCOMPARE(encoders.size(), 1);
        QCOMPARE(argumentZero(encoders.first()), QByteArray("mp22.dll"));
        // Half written, the output does not carry its name yet.
        QVERIFY(QFile::exists(OutputClaim::temporaryPathOf(out)));
        QVERIFY(!QFile::exists(out));
        QCOMPARE(::kill(pid_t(run.processId()), signalNumber), 0);
        expectNothingLeft(run, out);
        QCOMPARE(run.exitCode(), 1);
        QCOMPARE(run.values(ENGINE_DONE), QList<int>{-1});
    }

    // A documents folder on a mount that forbids programs: the checked bytes of the work copy
    // run from sealed memory, and the conversion works.
    void noexecDocumentsFolder()
    {
        if (::getuid() != 0)
            QSKIP("needs root to mount a noexec file system");
        QString folder = m_sandbox.documentsFolder();
        folder.chop(1);
        const QByteArray docs = QFile::encodeName(folder);
        if (::mount("tmpfs", docs.constData(), "tmpfs", MS_NOEXEC, "size=64m,mode=0700") != 0)
            QSKIP(qPrintable(QStringLiteral("cannot mount a noexec tmpfs here: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
        const auto unmount = qScopeGuard([&] {
            ::umount2(docs.constData(), MNT_DETACH);
            install(m_sandbox);
        });
        QVERIFY(install(m_sandbox));
        QProcess direct;
        direct.start(workCopy(m_sandbox), {QStringLiteral("-version")});
        QVERIFY(!direct.waitForStarted(kBoundMs));

        const QString out = path(QStringLiteral("noexec.mp4"));
        EngineRun run(m_sandbox);
        run.writeHandOff(slowConversion(out, 0), false);
        run.start();
        QVERIFY(run.waitForExit());
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(run.values(ENGINE_DONE), QList<int>{0});
        QVERIFY(QFileInfo(out).size() > 0);
    }

    // While the engine still asks its encoder what it offers (here an encoder that never
    // answers), a stop request or the window's going ends the run at once.
    void endsWhilePreparing_data()
    {
        QTest::addColumn<bool>("stop"); // else the window hangs up
        QTest::newRow("stop request") << true;
        QTest::newRow("window hangs up") << false;
    }

    void endsWhilePreparing()
    {
        QFETCH(bool, stop);
        const QString encoder = workCopy(m_sandbox);
        QVERIFY(QFile::rename(encoder, encoder + QStringLiteral(".real")));
        QFile script(encoder);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 61.25\n");
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ExeOwner));

        const QString out = path(QStringLiteral("prepared.mp4"));
        EngineRun run(m_sandbox);
        // Xvid asks for the encoder's codec list first.
        run.writeHandOff(command(encoder, " -y -i " + quoted(path(QStringLiteral("clip.flv"))) +
                                              " -f mp4 -vcodec libxvid " + quoted(out)),
                         false);
        run.start();
        QTRY_VERIFY_WITH_TIMEOUT(!processesMentioning(QStringLiteral("61.25")).isEmpty(), kBoundMs);
        QVERIFY(QFile::exists(stopEndpoint()));
        if (stop) {
            QLocalSocket asker;
            asker.connectToServer(stopEndpoint());
            QVERIFY(asker.waitForConnected(kBoundMs));
            asker.write("1224 7001 0\n");
            QVERIFY(QTest::qWaitFor([&] { return asker.canReadLine(); }, kBoundMs));
            QCOMPARE(asker.readLine(), QByteArray("ok\n"));
        } else {
            run.hangUp();
        }
        QVERIFY(run.waitForExit(kBoundMs));
        QCOMPARE(run.exitCode(), stop ? 0 : 1);
        QTRY_VERIFY_WITH_TIMEOUT(processesMentioning(QStringLiteral("61.25")).isEmpty(), kBoundMs);
        QVERIFY(run.values(ENGINE_DONE).isEmpty());
        QVERIFY(!QFile::exists(stopEndpoint()));
        QVERIFY(QFile::remove(encoder));
        QVERIFY(QFile::rename(encoder + QStringLiteral(".real"), encoder));
    }

    // Another user who reaches the endpoint (a link of it in a folder open to all) is
    // turned away; the run goes on to its end.
    void stopOfAnotherUserIsNotHeard()
    {
        if (::getuid() != 0)
            QSKIP("needs root to act as another user (uid 65534)");
        QTemporaryDir open(QStringLiteral("/tmp/reel-peer-XXXXXX"));
        QVERIFY(open.isValid());
        QCOMPARE(::chmod(QFile::encodeName(open.path()).constData(), 0755), 0);
        const QByteArray link = QFile::encodeName(open.path() + QStringLiteral("/kodex2"));

        const QString out = path(QStringLiteral("not stopped.mp4"));
        EngineRun run(m_sandbox);
        run.writeHandOff(slowConversion(out, 0), false);
        run.start();
        QVERIFY(run.waitForMessage(ENGINE_PROGRESS, kBoundMs));
        const QByteArray endpoint = QFile::encodeName(stopEndpoint());
        QCOMPARE(::link(endpoint.constData(), link.constData()), 0);
        QCOMPARE(::chmod(endpoint.constData(), 0666), 0);

        QCOMPARE(askToStopAsAnotherUser(link), 0);
        QVERIFY(run.waitForExit());
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(run.values(ENGINE_DONE), QList<int>{0});
        QVERIFY(QFile::exists(out));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEngineLifetime, QCoreApplication)
#include "tst_EngineLifetime.moc"
