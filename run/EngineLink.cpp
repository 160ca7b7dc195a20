// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/EngineLink.h"

#include "contract/PeerUser.h"
#include "contract/RuntimeFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <climits>

#include <sys/stat.h>

// Listens on a local socket named after a number of this process and follows one engine run at a
// time over it. beginRun opens a run and starts the wait for a connection; acceptConnections takes
// the engine's socket, and readReports turns its lines into message signals until ENGINE_DONE
// closes the run. A timeout or an early close leads to failRun, which tries to end the engine and
// emits runFailed unless the run is held. m_runId changes only in beginRun, so late callbacks can
// tell whether their run is still the current one.
EngineLink::EngineLink(QObject* parent) : QObject(parent)
{
    m_connectTimer.setSingleShot(true);
    m_connectTimer.setInterval(kDefaultConnectTimeoutMs);
    connect(&m_connectTimer, &QTimer::timeout, this,
            [this] { failRun(QStringLiteral("the engine did not answer")); });
    m_runBound.setSingleShot(true);
    connect(&m_runBound, &QTimer::timeout, this,
            [this] { failRun(QStringLiteral("the engine ran past the job's time bound")); });
    listen(QCoreApplication::applicationPid());
}

EngineLink::~EngineLink()
{
    dropConnection();
}

// The server is created only once a runtime folder has been found, so it may be null here.
bool EngineLink::isListening() const
{
    return m_server && m_server->isListening();
}

bool EngineLink::ensureListening()
{
    if (isListening() && socketFileIsOwn())
        return true;
    // The old number is tried first, so the window keeps it if its name is free.
    const int previous = m_windowNumber;
    m_windowNumber = 0;
    if (m_server)
        m_server->close();
    listen(previous > 0 ? previous : QCoreApplication::applicationPid());
    return isListening();
}

// Compares device and inode, since a file made anew under the same name is not the socket this
// server opened. The server must exist, so isListening() is asked first.
bool EngineLink::socketFileIsOwn() const
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(m_server->fullServerName()).constData(), &st) == 0 &&
           st.st_dev == m_socketDevice && st.st_ino == m_socketInode;
}

// The runtime folder is made again when it is gone.
void EngineLink::listen(qint64 firstNumber)
{
    m_runtimeFolder = RuntimeFolder::path(&m_error);
    if (m_runtimeFolder.isEmpty())
        return;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &EngineLink::acceptConnections);
    }
    // An existing name belongs to another link of this process or was left behind by a
    // process that ended; it is never taken over, the next number of this process is.
    for (qint64 number = firstNumber; number <= INT_MAX; number += EngineProtocol::kProcessIdSpan) {
        const QString name = m_runtimeFolder + QLatin1Char('/') +
                             QString::fromLatin1(EngineProtocol::windowEndpointName(int(number)));
        if (QFileInfo::exists(name))
            continue;
        if (m_server->listen(name)) {
            struct stat st {
            };
            ::lstat(QFile::encodeName(name).constData(), &st);
            // Noted right after the socket is made, for socketFileIsOwn to compare with later.
            m_socketDevice = st.st_dev;
            m_socketInode = st.st_ino;
            m_windowNumber = int(number);
            m_error.clear();
            return;
        }
        m_error = m_server->errorString();
        // Only a name taken in the meantime is worth another number; other errors end the search
        // and stay in m_error.
        if (m_server->serverError() != QAbstractSocket::AddressInUseError)
            return;
    }
    if (m_error.isEmpty())
        m_error = QStringLiteral("no free channel name in %1").arg(m_runtimeFolder);
}

// Closes a run still open, then starts with a new id and an empty line buffer, so half a line from
// the former engine cannot join the first report of this one.
void EngineLink::beginRun(int boundMs)
{
    endRun();
    ++m_runId;
    m_running = true;
    m_engine.forget();
    m_failure.clear();
    m_lines = LineBuffer();
    m_connectTimer.start();
    // A bound of zero or less sets no limit on the run; the wait for the connection is limited all
    // the same.
    if (boundMs > 0)
        m_runBound.start(boundMs);
}

void EngineLink::engineStarted(qint64 processId)
{
    m_engine.adoptStarted(processId);
}

// A held run goes on, but neither its reports nor its failure are signalled. Without an open run
// this holds nothing.
void EngineLink::holdRun()
{
    m_held = m_running;
}

// Emits nothing and may be called repeatedly; the run's id stays as it is.
void EngineLink::endRun()
{
    m_running = false;
    m_held = false;
    m_connectTimer.stop();
    m_runBound.stop();
    dropConnection();
}

void EngineLink::failRunLater(const QString& why)
{
    // The id is kept so that a run begun before the event loop gets here is not failed in place of
    // this one.
    const quint64 run = m_runId;
    QTimer::singleShot(0, this, [this, run, why] {
        if (m_running && m_runId == run)
            failRun(why.isEmpty() ? QStringLiteral("the engine could not be started") : why);
    });
}

void EngineLink::acceptConnections()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // One connection per run, and only from a process of the same user; any other is closed at
        // once.
        if (!m_running || m_connection || !PeerUser::isOwnUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_connection = socket;
        m_engine.adopt(int(socket->socketDescriptor()));
        m_connectTimer.stop();
        connect(socket, &QLocalSocket::readyRead, this, &EngineLink::readReports);
        connect(socket, &QLocalSocket::disconnected, this, &EngineLink::connectionClosed);
        // Data may have arrived before readyRead was connected, and no signal would follow for it.
        readReports();
    }
}

void EngineLink::readReports()
{
    if (!m_connection)
        return;
    const quint64 run = m_runId;
    for (const QByteArray& line : m_lines.feed(m_connection->readAll())) {
        const std::optional<EngineProtocol::Message> report = EngineProtocol::parseMessage(line);
        if (!report)
            continue;
        // Read before endRun, which clears the flag.
        const bool held = m_held;
        // The run is closed before the signal goes out, so the receiver can begin the next run
        // from its handler.
        if (report->code == EngineProtocol::ENGINE_DONE)
            endRun();
        if (!held)
            Q_EMIT message(*report);
        // The window may have ended this run, or begun the next, while handling it.
        if (m_runId != run || !m_running)
            return;
    }
}

void EngineLink::connectionClosed()
{
    if (!m_connection)
        return;
    // The last report may arrive together with the close. If it is ENGINE_DONE, the run is over
    // after this and no failure follows.
    readReports();
    if (m_running && m_connection)
        failRun(QStringLiteral("the engine ended without reporting the end of the run"));
}

bool EngineLink::endEngineProcess(int boundMs)
{
    // The endpoint is looked at only once the engine has ended.
    if (!m_engine.end(boundMs))
        return false;
    removeAbandonedStopEndpoint();
    return true;
}

// An engine ended from outside leaves its stop endpoint, which nobody listens on any more;
// one that answers belongs to a live engine and stays.
void EngineLink::removeAbandonedStopEndpoint() const
{
    const QString endpoint =
        m_runtimeFolder + QLatin1Char('/') + QLatin1String(EngineProtocol::kStopEndpoint);
    QLocalSocket probe;
    probe.connectToServer(endpoint);
    // A refused connection means that the socket file is there but nobody listens on it; other
    // errors leave the file alone.
    if (!probe.waitForConnected(kEngineEndBoundMs) &&
        probe.error() == QLocalSocket::ConnectionRefusedError)
        QFile::remove(endpoint);
}

// The run is given up: its engine, should it still be there, goes with its encoder, so that
// it neither writes on nor stands in the next engine's way.
void EngineLink::failRun(const QString& why)
{
    endEngineProcess(kEngineEndBoundMs);
    // Kept before endRun clears it. A held run ends here without a signal.
    const bool held = m_held;
    endRun();
    if (held)
        return;
    m_failure = why;
    Q_EMIT runFailed();
}

void EngineLink::dropConnection()
{
    if (!m_connection)
        return;
    QLocalSocket* socket = m_connection;
    // The pointer is cleared and the signals are cut before abort(), so closing the socket does
    // not come back through connectionClosed. Deletion waits for the event loop because this may
    // run inside one of the socket's own signals.
    m_connection = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
