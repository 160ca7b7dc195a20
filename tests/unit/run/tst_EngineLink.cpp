// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/RuntimeFolder.h"
#include "run/EngineLink.h"
#include "run/EngineStop.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using EngineProtocol::Message;

namespace
{

// The report a message() signal carried.
Message reportAt(const QSignalSpy& messages, int i)
{
    return messages.at(i).at(0).value<Message>();
}

constexpr int kWaitMs = 5000;

// An engine's end of the channel, connected to the link's socket.
std::unique_ptr<QLocalSocket> connectEngine(const EngineLink& link)
{
    auto socket = std::make_unique<QLocalSocket>();
    socket->connectToServer(link.runtimeFolder() + "/w" + QString::number(link.windowNumber()));
    if (!socket->waitForConnected(kWaitMs))
        return nullptr;
    return socket;
}

void send(QLocalSocket& socket, const QByteArray& bytes)
{
    socket.write(bytes);
    socket.waitForBytesWritten(kWaitMs);
}

} // namespace

class TestEngineLink : public QObject
{
    Q_OBJECT
public:
    explicit TestEngineLink(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void runtimeFolderIsPrivate()
    {
        const QString folder = RuntimeFolder::path();
        QCOMPARE(folder, m_sandbox.runtimeFolder() + "/reelpress");
        struct stat st {
        };
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);

        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0750) == 0);
        QString error;
        QVERIFY(RuntimeFolder::path(&error).isEmpty());
        QVERIFY(!error.isEmpty());
        EngineLink refused;
        QVERIFY(!refused.isListening());
        QCOMPARE(refused.windowNumber(), 0);
        QVERIFY(!refused.errorString().isEmpty());
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0700) == 0);
    }

    // Without a runtime folder of the session, a name in the shared temporary folder that
    // someone else made first is passed over for the next private one, the same for every
    // program of the user.
    void runtimeFolderPassesOverATakenName()
    {
        const QByteArray session = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv("XDG_RUNTIME_DIR");
        const QString base = QDir::tempPath() + QStringLiteral("/reelpress-%1").arg(getuid());
        QFile squatter(base);
        QVERIFY(squatter.open(QIODevice::WriteOnly));
        squatter.close();
        QVERIFY(QDir().mkpath(base + "-1"));
        QVERIFY(QFile::setPermissions(base + "-1", QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner | QFile::ReadOther |
                                                       QFile::ExeOther));
        QString error;
        const QString open = RuntimeFolder::path(&error);
        QVERIFY(QFile::setPermissions(base + "-1",
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString chosen = RuntimeFolder::path(&error);
        qputenv("XDG_RUNTIME_DIR", session);
        // A folder of this user that others may enter is refused, not passed over.
        QVERIFY(open.isEmpty());
        QCOMPARE(chosen, base + "-1");
        QVERIFY(QFileInfo(base).isFile());
    }

    // The first link of the process is the process id; a further one gets a number of its
    // own, and a name left behind by an ended process is passed over, never taken.
    void windowNumbersAreUniqueAndOwnerOnly()
    {
        const int pid = int(QCoreApplication::applicationPid());
        EngineLink first;
        QVERIFY(first.isListening());
        QCOMPARE(first.windowNumber(), pid);
        const QString socketPath = first.runtimeFolder() + "/w" + QString::number(pid);
        QCOMPARE(QFileInfo(socketPath).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
        {
            EngineLink second;
            QVERIFY(second.isListening());
            QVERIFY(second.windowNumber() > 0);
            QVERIFY(second.windowNumber() != pid);
            QCOMPARE(first.windowNumber(), pid);
            QVERIFY(QFileInfo::exists(socketPath));
        }
        QVERIFY(QFileInfo::exists(socketPath));
    }

    // What a cleaner takes away under a running window: the link listens again under its own
    // number before the next engine starts, in a private folder, and an engine reaches it.
    void listensAgainWhereItsSocketWent_data()
    {
        QTest::addColumn<QString>("taken");
        QTest::newRow("runtime folder removed") << "folder";
        QTest::newRow("socket removed") << "socket";
        QTest::newRow("socket replaced by a plain file") << "file";
    }

    void listensAgainWhereItsSocketWent()
    {
        QFETCH(QString, taken);
        EngineLink link;
        QVERIFY(link.isListening());
        const int number = link.windowNumber();
        const QString socketPath = link.runtimeFolder() + "/w" + QString::number(number);
        QVERIFY(link.ensureListening()); // nothing taken: nothing changes
        QCOMPARE(link.windowNumber(), number);
        if (taken == "folder") {
            QVERIFY(QDir(link.runtimeFolder()).removeRecursively());
        } else {
            QVERIFY(QFile::remove(socketPath));
            if (taken == "file") {
                QFile plain(socketPath);
                QVERIFY(plain.open(QIODevice::WriteOnly));
            }
        }
        QVERIFY(link.ensureListening());
        QCOMPARE(link.windowNumber(), number);
        QVERIFY(QFileInfo(socketPath).exists() && !QFileInfo(socketPath).isFile());
        struct stat st {
        };
        QCOMPARE(::stat(QFile::encodeName(link.runtimeFolder()).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0700u);

        QSignalSpy messages(&link, &EngineLink::message);
        link.beginRun();
        auto engine = connectEngine(link);
        QVERIFY(engine);
        send(*engine, "1224 7003 0\n");
        QTRY_COMPARE_WITH_TIMEOUT(messages.count(), 1, kWaitMs);
        QFile::remove(socketPath);
    }

    void reportsOfTheRunArriveInOrder()
    {
        EngineLink link;
        QSignalSpy messages(&link, &EngineLink::message);
        QSignalSpy failures(&link, &EngineLink::runFailed);
        link.beginRun();
        auto engine = connectEngine(link);
        QVERIFY(engine);
        send(*engine, "1224 7002 1\n12");
        send(*engine, "24 7002 2\ngarbage\n1224 7001 0\r\n");
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 3, kWaitMs);
        QCOMPARE(reportAt(messages, 0), (Message{7002, 1}));
        QCOMPARE(reportAt(messages, 1), (Message{7002, 2}));
        QCOMPARE(reportAt(messages, 2), (Message{7001, 0}));
        QVERIFY(link.runAlive());
        // The end report closes the run: whatever follows it is dropped, and the
        // connection's close is no failure.
        send(*engine, "1224 7003 0\n1224 7002 9\n");
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 4, kWaitMs);
        QCOMPARE(reportAt(messages, 3), (Message{7003, 0}));
        QVERIFY(!link.runAlive());
        engine->disconnectFromServer();
        QTRY_COMPARE_WITH_TIMEOUT(engine->state(), QLocalSocket::UnconnectedState, kWaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(messages.size(), 4);
        QCOMPARE(failures.size(), 0);
    }

    void aStoppedRunSaysNothingMore()
    {
        EngineLink link;
        QSignalSpy messages(&link, &EngineLink::message);
        QSignalSpy failures(&link, &EngineLink::runFailed);
        link.beginRun();
        auto engine = connectEngine(link);
        QVERIFY(engine);
        send(*engine, "1224 7002 1\n");
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, kWaitMs);
        link.endRun();
        send(*engine, "1224 7002 2\n1224 7003 0\n");
        QTRY_VERIFY_WITH_TIMEOUT(engine->state() == QLocalSocket::UnconnectedState, kWaitMs);
        QCOMPARE(messages.size(), 1);
        QCOMPARE(failures.size(), 0);

        // Only the first connection after a launch belongs to the run.
        link.beginRun();
        auto engineOfRun = connectEngine(link);
        auto intruder = connectEngine(link);
        QVERIFY(engineOfRun && intruder);
        QTRY_VERIFY_WITH_TIMEOUT(intruder->state() == QLocalSocket::UnconnectedState, kWaitMs);
        send(*engineOfRun, "1224 7003 0\n");
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 2, kWaitMs);
        QCOMPARE(reportAt(messages, 1), (Message{7003, 0}));
    }

    void connectionsOutsideARunAreRefused()
    {
        EngineLink link;
        QSignalSpy messages(&link, &EngineLink::message);
        auto stray = connectEngine(link);
        QVERIFY(stray);
        send(*stray, "1224 7003 0\n");
        QTRY_VERIFY_WITH_TIMEOUT(stray->state() == QLocalSocket::UnconnectedState, kWaitMs);
        QCOMPARE(messages.size(), 0);
    }

    void aRunWithoutEndReportFails()
    {
        EngineLink link;
        QSignalSpy messages(&link, &EngineLink::message);
        QSignalSpy failures(&link, &EngineLink::runFailed);

        // The engine connects, reports, and goes away without its end report.
        link.beginRun();
        auto engine = connectEngine(link);
        QVERIFY(engine);
        send(*engine, "1224 7002 4\n");
        engine->disconnectFromServer();
        QVERIFY(failures.wait(kWaitMs));
        QCOMPARE(messages.size(), 1);
        QVERIFY(!link.runAlive());

        // The engine never connects.
        link.setConnectTimeout(50);
        link.beginRun();
        QVERIFY(failures.wait(kWaitMs));
        QCOMPARE(failures.size(), 2);

        // The engine could not be started: the failure arrives from the event loop.
        link.setConnectTimeout(EngineLink::kDefaultConnectTimeoutMs);
        link.beginRun();
        link.failRunLater();
        QCOMPARE(failures.size(), 2);
        QVERIFY(failures.wait(kWaitMs));
        QCOMPARE(failures.size(), 3);

        // A failure meant for a run that was replaced meanwhile is dropped.
        link.beginRun();
        link.failRunLater();
        link.beginRun();
        QCoreApplication::processEvents(); // the late failure arrives and is dropped
        QCOMPARE(failures.size(), 3);
        QVERIFY(link.runAlive());
        link.endRun();
    }

    // A run may have a bound of its own (a probe's): past it the run fails, and the link
    // hangs up on the engine, which then ends itself.
    void aRunPastItsBoundFails()
    {
        EngineLink link;
        QSignalSpy failures(&link, &EngineLink::runFailed);
        link.beginRun(100);
        auto engine = connectEngine(link);
        QVERIFY(engine);
        send(*engine, "1224 7002 1\n");
        QVERIFY(failures.wait(kWaitMs));
        QTRY_VERIFY_WITH_TIMEOUT(engine->state() == QLocalSocket::UnconnectedState, kWaitMs);
        QVERIFY(!link.runAlive());
    }

    // A run the window is stopping goes on until its engine is gone, but nothing of it counts.
    void aHeldRunSaysNothing()
    {
        EngineLink link;
        QSignalSpy messages(&link, &EngineLink::message);
        QSignalSpy failures(&link, &EngineLink::runFailed);
        link.beginRun();
        auto engine = connectEngine(link);
        QVERIFY(engine);
        QTRY_VERIFY_WITH_TIMEOUT(link.runAlive(), kWaitMs);
        link.holdRun();
        send(*engine, "1224 7002 3\n");
        QVERIFY(link.runAlive());
        engine->disconnectFromServer();
        QTRY_VERIFY_WITH_TIMEOUT(!link.runAlive(), kWaitMs);
        QCOMPARE(messages.size(), 0);
        QCOMPARE(failures.size(), 0);

        // The next run is heard again.
        link.beginRun();
        auto next = connectEngine(link);
        QVERIFY(next);
        send(*next, "1224 7003 0\n");
        QTRY_COMPARE_WITH_TIMEOUT(messages.size(), 1, kWaitMs);
    }

    // The engine's stop endpoint answers "ok" once its encoder has ended; the request waits
    // for that in the event loop, never beyond its bound.
    void stopWaitsForTheAnswer()
    {
        const QString runtime = RuntimeFolder::path();
        QByteArray received;
        std::thread engine([&] {
            QLocalServer endpoint;
            if (!endpoint.listen(runtime + "/kodex2"))
                return;
            if (!endpoint.waitForNewConnection(kWaitMs))
                return;
            QLocalSocket* peer = endpoint.nextPendingConnection();
            while (!received.endsWith('\n') && peer->waitForReadyRead(kWaitMs))
                received += peer->readAll();
            peer->write("ok\n");
            peer->waitForBytesWritten(kWaitMs);
            peer->disconnectFromServer();
        });
        EngineStop stop;
        QSignalSpy finished(&stop, &EngineStop::finished);
        // The endpoint may not listen yet; the request tries again while asked to.
        stop.request(runtime, kWaitMs, [] { return true; });
        QVERIFY(stop.isPending());
        QVERIFY(finished.wait(kWaitMs));
        engine.join();
        QCOMPARE(finished.takeFirst(), (QList<QVariant>{true}));
        QCOMPARE(received, QByteArray("1224 7001 0\n"));
        QVERIFY(!stop.isPending());

        // No endpoint and no engine left: no answer, and no waiting for one.
        stop.request(runtime, 60000, [] { return false; });
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(finished.takeFirst(), (QList<QVariant>{false}));

        // An engine that listens but never answers: the bound ends the wait.
        QLocalServer silent;
        QVERIFY(silent.listen(runtime + "/kodex2"));
        stop.request(runtime, 100, [] { return true; });
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(finished.takeFirst(), (QList<QVariant>{false}));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEngineLink, QCoreApplication)
#include "tst_EngineLink.moc"
