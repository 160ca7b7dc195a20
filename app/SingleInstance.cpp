#include "app/SingleInstance.h"

#include "contract/EngineProtocol.h"
#include "contract/RuntimeFolder.h"

#include <QDeadlineTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>

namespace
{

constexpr char kLockName[] = "/window.lock";
constexpr char kEndpointName[] = "/window";
constexpr char kComeForward[] = "show";
constexpr char kAnswer[] = "ok";
constexpr int kRetryPauseMs = 20;

bool readLine(QLocalSocket& socket, LineBuffer& lines, const QByteArray& wanted,
              const QDeadlineTimer& deadline)
{
    for (;;) {
        for (const QByteArray& line : lines.feed(socket.readAll())) {
            if (line == wanted)
                return true;
        }
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
}

// Asks the window listening at name to come forward; true once it answered.
bool handOver(const QString& name, int boundMs)
{
    const QDeadlineTimer deadline(boundMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        // The lock's holder may not listen yet.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    socket.write(QByteArray(kComeForward) + '\n');
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    LineBuffer lines;
    return readLine(socket, lines, kAnswer, deadline);
}

} // namespace

SingleInstance::SingleInstance(QObject* parent) : QObject(parent) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Start SingleInstance::start(int boundMs)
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
    return handOver(folder + QLatin1String(kEndpointName), boundMs) ? Start::HandedOver
                                                                    : Start::NoAnswer;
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
        auto lines = std::make_shared<LineBuffer>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, lines] {
            for (const QByteArray& line : lines->feed(socket->readAll())) {
                if (line != kComeForward)
                    continue;
                Q_EMIT comeForwardRequested();
                socket->write(QByteArray(kAnswer) + '\n');
                socket->disconnectFromServer();
                return;
            }
        });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    }
}
