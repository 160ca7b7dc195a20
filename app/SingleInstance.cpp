#include "app/SingleInstance.h"

#include "contract/EngineProtocol.h"
#include "contract/NativeName.h"
#include "contract/PeerUser.h"
#include "contract/RuntimeFolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace
{

// A later start sends one "open <path>" line per file, its path's bytes percent-encoded so
// that any name fits on one line, then "show"; the window answers "ok" when it took the
// files (or there were none) and "busy" when it did not.
constexpr char kLockName[] = "/window.lock";
constexpr char kEndpointName[] = "/window";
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

// Hands the files to the window listening at name and asks it to come forward.
SingleInstance::Start handOver(const QString& name, const QStringList& files, int boundMs)
{
    const QDeadlineTimer deadline(boundMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        // The lock's holder may not listen yet.
        if (deadline.hasExpired())
            return SingleInstance::Start::NoAnswer;
        QThread::msleep(kRetryPauseMs);
    }
    // The names go to no one but this user's own window.
    if (!PeerUser::isOwnUser(int(socket.socketDescriptor())))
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
    const QString folder = RuntimeFolder::path();
    if (folder.isEmpty())
        return Start::First;
    m_lock = std::make_unique<QLockFile>(folder + QLatin1String(kLockName));
    // Held as long as the window runs; only a lock whose process is gone is stale.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        listen(folder + QLatin1String(kEndpointName));
        return Start::First;
    }
    m_lock.reset();
    return handOver(folder + QLatin1String(kEndpointName), files, boundMs);
}

void SingleInstance::listen(const QString& name)
{
    // The lock is ours, so an endpoint left there belongs to a window that is gone.
    QLocalServer::removeServer(name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::answer);
    m_server->listen(name);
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
