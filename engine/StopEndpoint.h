// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EngineProtocol.h"
#include "engine/LocalListener.h"

#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class LocalStream;

// The engine's own endpoint "kodex2" in the runtime folder, where the window asks a running
// engine to stop. Only this user's processes are heard. An engine refuses to run while
// another answers there; a socket left by a crashed engine is taken over. When the folder or
// the socket is removed under a running engine (a cleaner took it), both are made again, so
// that the window can still ask it to stop.
class StopEndpoint : public QObject
{
    Q_OBJECT

public:
    explicit StopEndpoint(QObject* parent = nullptr);

    // false with *error set when another engine is alive or the endpoint cannot be made.
    bool listen(const QString& runtimeFolder, QString* error);
    // Answers "ok" to every peer that asked to stop (each answer bounded), then hangs up.
    void answerStopped();
    // Stops listening: the run is over, and the window may start the next engine at once.
    void close();

Q_SIGNALS:
    // Once, at the first stop request.
    void stopRequested();

private:
    void listenAgainWhenGone();
    void unwatch();
    void onPeer(LocalStream* peer);
    void onReceived(LocalStream* peer, const QByteArray& bytes);

    LocalListener m_listener;
    QFileSystemWatcher m_folderWatch;
    QHash<LocalStream*, LineBuffer> m_buffers;
    QList<QPointer<LocalStream>> m_askers;
    bool m_requested = false;
    bool m_listening = false; // until close()
};
