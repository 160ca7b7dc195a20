#include "engine/StopEndpoint.h"

#include <QLocalSocket>

namespace
{

constexpr int kAliveCheckMs = 1000;
constexpr int kAnswerTimeoutMs = 1000;

} // namespace

StopEndpoint::StopEndpoint(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QLocalServer::newConnection, this, &StopEndpoint::onNewConnection);
}

StopEndpoint::~StopEndpoint()
{
    // The peers die with the server; they must not call back into a half-destroyed endpoint.
    for (QLocalSocket* peer : m_buffers.keys())
        peer->disconnect(this);
    m_server.close();
}

bool StopEndpoint::listen(const QString& runtimeFolder, QString* error)
{
    const QString path =
        runtimeFolder + QLatin1Char('/') + QLatin1String(EngineProtocol::kStopEndpoint);
    // An engine that answers is alive; a socket nobody answers on was left by one that died.
    QLocalSocket probe;
    probe.connectToServer(path);
    if (probe.waitForConnected(kAliveCheckMs)) {
        probe.abort();
        *error = QStringLiteral("another engine holds %1").arg(path);
        return false;
    }
    QLocalServer::removeServer(path); // a socket left by an engine that died
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server.listen(path)) {
        *error = QStringLiteral("cannot listen on %1: %2").arg(path, m_server.errorString());
        return false;
    }
    return true;
}

void StopEndpoint::onNewConnection()
{
    while (QLocalSocket* peer = m_server.nextPendingConnection()) {
        m_buffers.insert(peer, LineBuffer());
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] { onReadable(peer); });
        connect(peer, &QLocalSocket::disconnected, this, [this, peer] {
            m_buffers.remove(peer);
            peer->deleteLater();
        });
        onReadable(peer);
    }
}

void StopEndpoint::onReadable(QLocalSocket* peer)
{
    auto buffer = m_buffers.find(peer);
    if (buffer == m_buffers.end())
        return;
    for (const QByteArray& line : buffer->feed(peer->readAll())) {
        const auto message = EngineProtocol::parseMessage(line);
        if (!message || !(*message == EngineProtocol::Message{EngineProtocol::ENGINE_STOP, 0}))
            continue;
        if (!m_askers.contains(peer))
            m_askers.append(peer);
        if (!m_requested) {
            m_requested = true;
            Q_EMIT stopRequested();
        }
    }
}

void StopEndpoint::answerStopped()
{
    for (const QPointer<QLocalSocket>& peer : std::as_const(m_askers)) {
        if (!peer || peer->state() != QLocalSocket::ConnectedState)
            continue;
        peer->write(QByteArray(EngineProtocol::kStopAnswer) + '\n');
        peer->flush();
        if (peer->bytesToWrite() > 0)
            peer->waitForBytesWritten(kAnswerTimeoutMs);
    }
    m_askers.clear();
}
