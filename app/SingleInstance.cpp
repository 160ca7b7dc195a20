// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"

#include "app/WindowLock.h"
#include "contract/EngineProtocol.h"
#include "contract/NativeName.h"
#include "contract/PeerUser.h"
#include "contract/WorkFolders.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QThread>

#include <unistd.h>

namespace
{

constexpr char kEndpointPrefix[] = "reelpress-window-";
// Drawing a name that is taken again and again means something else is wrong.
constexpr int kEndpointDraws = 4;
// A later start sends one "open <path>" line per file, its path's bytes percent-encoded so
// that any name fits on one line, then "show"; the window answers "ok" when it took the
// files (or there were none) and "busy" when it did not.
constexpr char kComeForward[] = "show";
constexpr char kOpenPrefix[] = "open ";
constexpr char kTaken[] = "ok";
constexpr char kBusy[] = "busy";
constexpr int kRetryPauseMs = 20;
// Room for the longest path the system allows, every byte of it encoded.
constexpr qsizetype kMaxLineLength = 16 * 1024;

QByteArray openLine(const QString& path)
{
    return kOpenPrefix + NativeName::toBytes(path).toPercentEncoding() + '\n';
}

// The answer line, or an empty one when none came within the bound.
QByteArray readAnswer(QLocalSocket& socket, const QDeadlineTimer& deadline)
{
    LineBuffer lines;
    for (;;) {
        for (const QByteArray& line : lines.feed(socket.readAll())) {
            if (line == kTaken || line == kBusy)
                return line;
        }
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return {};
    }
}

// A name no one can have taken before the window listens: abstract names are visible to all,
// but this one is drawn when the window starts, and exists only while its socket does.
QString drawnEndpoint()
{
    return QLatin1String(kEndpointPrefix) +
           QStringLiteral("%1-%2")
               .arg(::getuid())
               .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

// Connects to the endpoint the lock's holder names, within the deadline: the holder may not
// listen or have named it yet, and a peer of another user (one that took the name of a window
// gone before) is hung up on.
bool connectToHolder(QLocalSocket& socket, const WindowLock& lock, const QDeadlineTimer& deadline)
{
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    for (;;) {
        const QByteArray name = lock.endpoint();
        if (!name.isEmpty()) {
            socket.connectToServer(QString::fromLatin1(name));
            if (socket.waitForConnected(int(deadline.remainingTime()))) {
                if (PeerUser::isOwnUser(int(socket.socketDescriptor())))
                    return true;
                socket.abort();
            }
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
}

// Hands the files to the window that holds the lock and asks it to come forward.
SingleInstance::Start handOver(const WindowLock& lock, const QStringList& files, int boundMs)
{
    const QDeadlineTimer deadline(boundMs);
    QLocalSocket socket;
    // The names go to no one but this user's own window.
    if (!connectToHolder(socket, lock, deadline))
        return SingleInstance::Start::NoAnswer;
    QByteArray request;
    for (const QString& path : files)
        request += openLine(path);
    socket.write(request + kComeForward + '\n');
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
            return SingleInstance::Start::NoAnswer;
    }
    const QByteArray answer = readAnswer(socket, deadline);
    if (answer == kTaken)
        return SingleInstance::Start::HandedOver;
    if (answer == kBusy)
        return SingleInstance::Start::Refused;
    return SingleInstance::Start::NoAnswer;
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Start SingleInstance::start(const QStringList& files, int boundMs)
{
    auto lock = std::make_unique<WindowLock>();
    switch (lock->take(WorkFolders::stateFolder())) {
    case WindowLock::Take::Unusable:
        return Start::First;
    case WindowLock::Take::Held:
        return handOver(*lock, files, boundMs);
    case WindowLock::Take::Taken:
        break;
    }
    // Held as long as the window runs.
    m_lock = std::move(lock);
    listen();
    return Start::First;
}

void SingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    for (int draw = 0; draw < kEndpointDraws; ++draw) {
        const QString name = drawnEndpoint();
        if (m_server->listen(name)) {
            m_lock->publish(name.toLatin1());
            return;
        }
    }
}

void SingleInstance::answer()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        if (!PeerUser::isOwnUser(int(socket->socketDescriptor()))) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket* socket)
{
    auto lines = std::make_shared<LineBuffer>(kMaxLineLength);
    auto files = std::make_shared<QStringList>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, lines, files] {
        for (const QByteArray& line : lines->feed(socket->readAll())) {
            if (line.startsWith(kOpenPrefix)) {
                const QByteArray encoded = line.mid(qsizetype(sizeof kOpenPrefix) - 1);
                if (!encoded.isEmpty())
                    *files << NativeName::toText(QByteArray::fromPercentEncoding(encoded));
                continue;
            }
            if (line != kComeForward)
                continue;
            const bool taken = files->isEmpty() || (m_fileTaker && m_fileTaker(*files));
            Q_EMIT comeForwardRequested();
            socket->write(QByteArray(taken ? kTaken : kBusy) + '\n');
            socket->disconnectFromServer();
            return;
        }
    });
}
