// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EngineProtocol.h"

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>

class QLocalSocket;

// Asks the running engine to stop through its stop endpoint in the runtime folder, and
// waits for its answer that the encoder has ended without blocking the thread: at most
// boundMs, then finished() tells whether the engine answered. While the endpoint is not
// there yet, it tries again as long as engineMayListen() holds (an engine that was just
// started may not listen yet).
class EngineStop : public QObject
{
    Q_OBJECT

public:
    // The engine ends its encoder within a second of the request; this leaves room for that.
    static constexpr int kAnswerBoundMs = 3000;

    explicit EngineStop(QObject* parent = nullptr);

    void request(const QString& runtimeFolder, int boundMs,
                 const std::function<bool()>& engineMayListen);
    bool isPending() const { return m_pending; }

Q_SIGNALS:
    // Once per request.
    void finished(bool answered);

private:
    void tryConnect();
    void onConnected();
    void onReadable();
    void onError();
    void finish(bool answered);

    QLocalSocket* m_socket = nullptr;
    QTimer m_bound;
    QTimer m_retry;
    LineBuffer m_lines;
    QString m_endpoint;
    std::function<bool()> m_engineMayListen;
    bool m_pending = false;
    bool m_connected = false;
};
