// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QFile>
#include <QLocalSocket>
#include <QtTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace EngineHarness;
using EngineProtocol::ENGINE_DONE;
using EngineProtocol::ENGINE_PROGRESS;

// Stop, the single engine endpoint and the faults of a run that cannot go ahead.
class TestEngineControl : public QObject
{
    Q_OBJECT

public:
    explicit TestEngineControl(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString path(const QString& name) const { return m_sandbox.root() + QLatin1Char('/') + name; }
    // The name holds no window number, so engines started for different windows meet at the same
    // endpoint. A full path is given because QLocalServer and QLocalSocket look for bare names in
    // the temporary folder.
    QString stopEndpoint() const { return runtimeFolder() + QStringLiteral("/kodex2"); }

    QByteArray mp3Command(const QString& out, const QByteArray& before = " -y -i ") const
    {
        return command(workCopy(m_sandbox), before + quoted(path(QStringLiteral("clip.flv"))) +
                                                " -vn -ab 128k -ac 2 " + quoted(out));
    }

    // Runs the engine on a hand-off and expects it to refuse with one stderr line.
    void expectFault(EngineRun& run, bool listen, const QList<int>& reports)
    {
        // The caller prepares the hand-off first, since the engine starts here. A failed check
        // returns from this helper alone: the test is marked failed, but its caller goes on, so
        // lines after the call that restore a mode or a name still run.
        run.start(listen);
        QVERIFY(run.waitForExit(15000));
        QCOMPARE(run.exitCode(), 2);
        QCOMPARE(run.values(ENGINE_DONE), reports);
        const QByteArray err = run.standardError();
        QVERIFY2(err.startsWith("kodex: ") && err.count('\n') == 1, err.constData());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(install(m_sandbox));
        QVERIFY(makeClip(path(QStringLiteral("clip.flv")), 3));
    }

    void stopEndsTheRunAtOnce()
    {
        const QString out = path(QStringLiteral("stopped.mp4"));
        EngineRun run(m_sandbox);
        // The source looped and read in real time for a minute: the encoder outlasts every
        // wait below unless the stop ends it.
        run.writeHandOff(
            command(workCopy(m_sandbox), " -y -stream_loop -1 -re -i " +
                                             quoted(path(QStringLiteral("clip.flv"))) +
                                             " -t 60 -f mp4 -vcodec libx264 -acodec libfaac "
                                             "-ac 2 " +
                                             quoted(out)),
            false);
        run.start();
        QVERIFY(run.waitForMessage(ENGINE_PROGRESS, 15000));
        // Shows that encodersWriting() finds this encoder while it runs; without this check, the
        // empty list after the stop could come from a search that matches nothing.
        QVERIFY(!encodersWriting(out).isEmpty());

        QLocalSocket stop;
        stop.connectToServer(stopEndpoint());
        QVERIFY(stop.waitForConnected(15000));
        stop.write("1224 7001 0\n");
        // Waiting in qWaitFor() keeps the event loop turning, so signals of the run's own socket
        // and process are still handled while the answer is pending.
        QVERIFY(QTest::qWaitFor([&] { return stop.canReadLine(); }, 15000));
        QCOMPARE(stop.readLine(), QByteArray("ok\n"));
        // The answer comes once the encoder has ended.
        QVERIFY(encodersWriting(out).isEmpty());
        QVERIFY(run.waitForExit(15000));
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(run.values(ENGINE_DONE).isEmpty()); // nothing more after a stop
        QVERIFY(!outputLeft(out));
        // The engine has to take its endpoint away on exit: the next test's listen() on the same
        // path fails if the socket file is still there.
        QVERIFY(!QFile::exists(stopEndpoint()));
    }

    void secondEngineRefuses()
    {
        // The test itself plays the first engine. Declared before run, the listener outlasts it,
        // and it gives up the path when the test returns.
        QLocalServer live;
        QVERIFY(live.listen(stopEndpoint()));
        const QString out = path(QStringLiteral("second.mp3"));
        EngineRun run(m_sandbox);
        run.writeHandOff(mp3Command(out), false);
        expectFault(run, true, {-1});
        QVERIFY(!outputLeft(out));
    }

    void staleEndpointIsTakenOver()
    {
        // A socket file left by an engine that died: nobody listens on it.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(fd >= 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(stopEndpoint());
        qstrncpy(address.sun_path, name.constData(), sizeof(address.sun_path));
        // bind() creates the socket file, but without listen() a connection to it is refused, and
        // close() leaves the file in place.
        QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        ::close(fd);
        QVERIFY(QFile::exists(stopEndpoint()));

        EngineRun run(m_sandbox);
        run.writeHandOff(mp3Command(path(QStringLiteral("taken.mp3"))), false);
        run.start();
        QVERIFY(run.waitForExit());
        QCOMPARE(run.exitCode(), 0);
        QCOMPARE(run.values(ENGINE_DONE), QList<int>{0});
    }

    // The window's number comes from the W line of the hand-off, so without the file the engine
    // has no window to report to, and the list is empty although the run listens.
    void missingHandOff()
    {
        QFile::remove(m_sandbox.documentsFolder() + QStringLiteral("kodexx.ini"));
        EngineRun run(m_sandbox);
        expectFault(run, true, {});
    }

    void garbledCommand()
    {
        EngineRun run(m_sandbox);
        run.writeHandOff("x", false);
        // Truncating the existing file keeps the mode writeHandOff() left on it, which matters
        // because a hand-off open to everyone is refused without an answer. W stays valid, so the
        // -1 for the unreadable C can reach the window.
        QFile ini(m_sandbox.documentsFolder() + QStringLiteral("kodexx.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[Command]\r\nW=" + QByteArray::number(run.window()) + "\r\nC=ZZ?\r\nM=0\r\n");
        ini.close();
        expectFault(run, true, {-1});
    }

    void windowSocketMissing()
    {
        EngineRun run(m_sandbox);
        run.writeHandOff(mp3Command(path(QStringLiteral("nowindow.mp3"))), false);
        expectFault(run, false, {});
    }

    void windowSocketOfAnotherUser()
    {
        if (getuid() != 0)
            QSKIP("needs root to give the socket to another user");
        EngineRun run(m_sandbox);
        run.writeHandOff(mp3Command(path(QStringLiteral("foreign.mp3"))), false);
        QLocalServer foreign;
        const QString socket = runtimeFolder() + QStringLiteral("/w%1").arg(run.window());
        // This server takes the path the run's own would have, hence listen is false below. It
        // does accept connections, so the refusal has to come from the socket's owner and not from
        // a missing listener.
        QVERIFY(foreign.listen(socket));
        QCOMPARE(::chown(QFile::encodeName(socket).constData(), 65534, 65534), 0);
        expectFault(run, false, {});
        QVERIFY(!QFile::exists(path(QStringLiteral("foreign.mp3"))));
    }

    void runtimeFolderOpenToOthers()
    {
        const QByteArray folder = QFile::encodeName(runtimeFolder());
        QCOMPARE(::chmod(folder.constData(), 0755), 0);
        EngineRun run(m_sandbox);
        run.writeHandOff(mp3Command(path(QStringLiteral("open.mp3"))), false);
        expectFault(run, false, {});
        QCOMPARE(::chmod(folder.constData(), 0700), 0);
    }

    // Both rows expect exit code 2, yet the DONE value differs: -1 for a conversion, 0 for a
    // probe. A probe's 0 therefore does not tell success.
    void missingEncoder_data()
    {
        QTest::addColumn<bool>("probe");
        QTest::addColumn<int>("report");
        QTest::newRow("conversion") << false << -1;
        QTest::newRow("probe") << true << 0;
    }

    void missingEncoder()
    {
        QFETCH(bool, probe);
        QFETCH(int, report);
        const QString encoder = workCopy(m_sandbox);
        // The command below still names the old path, so the hand-off is sound except for its
        // encoder. The rename back at the end is needed because initTestCase() installs the work
        // copy once for all tests.
        QVERIFY(QFile::rename(encoder, encoder + QStringLiteral(".away")));
        EngineRun run(m_sandbox);
        run.writeHandOff(command(encoder, " -i " + quoted(path(QStringLiteral("clip.flv"))) +
                                              " \t-y -f image2 -t 0.001 " +
                                              quoted(m_sandbox.programFolder() + "1.bmp")),
                         probe);
        expectFault(run, true, {report});
        QVERIFY(QFile::rename(encoder + QStringLiteral(".away"), encoder));
    }

    void handOffOpenToEveryoneIsNotRun()
    {
        // Anyone could have written this command: it is neither run nor answered.
        EngineRun run(m_sandbox);
        run.writeHandOff(mp3Command(path(QStringLiteral("planted.mp3"))), false);
        const QByteArray ini =
            QFile::encodeName(m_sandbox.documentsFolder() + QStringLiteral("kodexx.ini"));
        // The mode changes after writeHandOff() and before the start, so the content is that of a
        // good hand-off and the mode alone makes the engine refuse it.
        QCOMPARE(::chmod(ini.constData(), 0666), 0);
        expectFault(run, true, {});
        QVERIFY(!QFile::exists(path(QStringLiteral("planted.mp3"))));
        QVERIFY(QFile::remove(QFile::decodeName(ini))); // the next run writes it anew
    }

    void encoderOpenToEveryoneIsNotRun()
    {
        // A work copy that anyone may replace is refused, and the window hears of it.
        const QByteArray encoder = QFile::encodeName(workCopy(m_sandbox));
        QCOMPARE(::chmod(encoder.constData(), 0777), 0);
        EngineRun run(m_sandbox);
        run.writeHandOff(mp3Command(path(QStringLiteral("refused.mp3"))), false);
        expectFault(run, true, {-1});
        QVERIFY(!QFile::exists(path(QStringLiteral("refused.mp3"))));
        QCOMPARE(::chmod(encoder.constData(), 0700), 0);
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEngineControl, QCoreApplication)
#include "tst_EngineControl.moc"
