// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/EngineStop.h"

#include <QLocalSocket>

namespace
{

// Carries one stop request at a time over a local socket. request() arms the overall bound and a
// zero-delay first attempt, tryConnect() opens the endpoint, onConnected() sends the stop message
// and onReadable() looks for the answer line. Timeout, error and answer all end in finish(), where
// m_pending lets only the first outcome reach finished().
constexpr int kRetryPauseMs = 20;

} // namespace

EngineStop::EngineStop(QObject* parent) : QObject(parent), m_socket(new QLocalSocket(this))
{
    m_bound.setSingleShot(true);
    m_retry.setSingleShot(true);
    connect(&m_bound, &QTimer::timeout, this, [this] { finish(false); });
    connect(&m_retry, &QTimer::timeout, this, &EngineStop::tryConnect);
    connect(m_socket, &QLocalSocket::connected, this, &EngineStop::onConnected);
    connect(m_socket, &QLocalSocket::readyRead, this, &EngineStop::onReadable);
    connect(m_socket, &QLocalSocket::errorOccurred, this, &EngineStop::onError);
    connect(m_socket, &QLocalSocket::disconnected, this, &EngineStop::onError);
}

void EngineStop::request(const QString& runtimeFolder, int boundMs,
                         const std::function<bool()>& engineMayListen)
{
    m_endpoint = runtimeFolder + QLatin1Char('/') + QLatin1String(EngineProtocol::kStopEndpoint);
    m_engineMayListen = engineMayListen;
    m_lines = LineBuffer();
    m_pending = true;
    m_bound.start(boundMs);
    if (runtimeFolder.isEmpty()) {
        m_retry.stop();
        // Goes through the event loop, so finished() is not emitted inside request() and a caller
        // can begin waiting first.
        QTimer::singleShot(0, this, [this] { finish(false); });
        return;
    }
    m_retry.start(0);
}

void EngineStop::tryConnect()
{
    if (!m_pending)
        return;
    m_connected = false;
    // abort() on an open socket emits disconnected, which onError() would take for a failed
    // attempt.
    m_socket->blockSignals(true);
    m_socket->abort();
    m_socket->blockSignals(false);
    m_socket->connectToServer(m_endpoint);
}

void EngineStop::onConnected()
{
    if (!m_pending)
        return;
    m_connected = true;
    m_socket->write(EngineProtocol::formatMessage({EngineProtocol::ENGINE_STOP, 0}));
}

void EngineStop::onReadable()
{
    for (const QByteArray& line : m_lines.feed(m_socket->readAll())) {
        if (m_pending && line == EngineProtocol::kStopAnswer) {
            finish(true);
            return;
        }
    }
}

void EngineStop::onError()
{
    if (!m_pending)
        return;
    // Only an attempt that never connected is retried; a hang-up after connecting ends the
    // request, answered or not.
    if (m_connected) {
        // The engine may answer and hang up in one go.
        onReadable();
        if (m_pending)
            finish(false);
        return;
    }
    if (m_engineMayListen && m_engineMayListen())
        m_retry.start(kRetryPauseMs);
    else
        finish(false);
}

void EngineStop::finish(bool answered)
{
    if (!m_pending)
        return;
    // Cleared before the signal, so a slot of finished() may start a new request.
    m_pending = false;
    m_bound.stop();
    m_retry.stop();
    m_socket->blockSignals(true);
    m_socket->abort();
    m_socket->blockSignals(false);
    Q_EMIT finished(answered);
}
