// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/StopEndpoint.h"

#include "contract/RuntimeFolder.h"
#include "engine/LocalStream.h"

#include <QFile>

#include <cstdio>

#include <unistd.h>

namespace
{

constexpr int kAliveCheckMs = 1000;
constexpr int kAnswerTimeoutMs = 1000;

} // namespace

StopEndpoint::StopEndpoint(QObject* parent) : QObject(parent)
{
    connect(&m_listener, &LocalListener::accepted, this, &StopEndpoint::onPeer);
    connect(&m_folderWatch, &QFileSystemWatcher::directoryChanged, this,
            &StopEndpoint::listenAgainWhenGone);
}

// Also run again by listenAgainWhenGone(). The connection attempt must come before the unlink,
// which would otherwise take away a live engine's socket file; the unlink must come before
// listening, as a socket cannot be bound to a path that exists.
bool StopEndpoint::listen(const QString& runtimeFolder, QString* error)
{
    const QString path =
        runtimeFolder + QLatin1Char('/') + QLatin1String(EngineProtocol::kStopEndpoint);
    // An engine that answers is alive; a socket nobody answers on was left by one that died.
    int problem = 0;
    const int alive = LocalStream::connectTo(path, kAliveCheckMs, &problem);
    if (alive >= 0) {
        ::close(alive);
        *error = QStringLiteral("another engine holds %1").arg(path);
        return false;
    }
    ::unlink(QFile::encodeName(path).constData());
    if (!m_listener.listen(path, error))
        return false;
    m_listening = true;
    m_folderWatch.addPath(runtimeFolder);
    return true;
}

// Any change in the folder, its removal among them, says to look.
void StopEndpoint::listenAgainWhenGone()
{
    // Other files come and go in the folder too, so nothing is done while the socket file is still
    // ours, nor after close().
    if (!m_listening || m_listener.holdsItsFile())
        return;
    // The old listener and watch are dropped first, because listen() sets up both anew.
    m_listener.close();
    unwatch();
    QString error;
    const QString folder = RuntimeFolder::path(&error);
    if (folder.isEmpty() || !listen(folder, &error))
        std::fprintf(stderr, "kodex: the stop endpoint cannot be made again: %s\n",
                     error.toLocal8Bit().constData());
}

void StopEndpoint::onPeer(LocalStream* peer)
{
    // Each peer has its own buffer, since a line may arrive in several pieces.
    m_buffers.insert(peer, LineBuffer());
    connect(peer, &LocalStream::received, this,
            [this, peer](const QByteArray& bytes) { onReceived(peer, bytes); });
    connect(peer, &LocalStream::closed, this, [this, peer] {
        // The entry goes before the peer is deleted, so that no key points to a dead stream.
        m_buffers.remove(peer);
        peer->deleteLater();
    });
}

void StopEndpoint::onReceived(LocalStream* peer, const QByteArray& bytes)
{
    auto buffer = m_buffers.find(peer);
    if (buffer == m_buffers.end())
        return;
    for (const QByteArray& line : buffer->feed(bytes)) {
        const auto message = EngineProtocol::parseMessage(line);
        // Anything but a stop message with value 0 is ignored, and the peer stays connected.
        if (!message || *message != EngineProtocol::Message{EngineProtocol::ENGINE_STOP, 0})
            continue;
        // A peer that repeats its request is listed once and so gets one answer.
        if (!m_askers.contains(peer))
            m_askers.append(peer);
        // A later asker is still added above for its answer, but the signal is not sent again.
        if (!m_requested) {
            m_requested = true;
            Q_EMIT stopRequested();
        }
    }
}

void StopEndpoint::answerStopped()
{
    // The QPointer turns null once its peer is deleted, so askers that hung up early are skipped.
    for (const QPointer<LocalStream>& peer : std::as_const(m_askers)) {
        if (peer && peer->isOpen()) {
            peer->send(QByteArray(EngineProtocol::kStopAnswer) + '\n', kAnswerTimeoutMs);
            peer->close();
        }
    }
    m_askers.clear();
}

void StopEndpoint::unwatch()
{
    // Qt prints a warning when removePaths() is given an empty list.
    if (!m_folderWatch.directories().isEmpty())
        m_folderWatch.removePaths(m_folderWatch.directories());
}

void StopEndpoint::close()
{
    // Cleared first, so that a folder change caused by closing the listener does not make the
    // endpoint again.
    m_listening = false;
    unwatch();
    m_listener.close();
}
