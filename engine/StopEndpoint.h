#pragma once

#include "contract/EngineProtocol.h"

#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalSocket;

// The engine's own endpoint "kodex2" in the runtime folder, where the window asks a running
// engine to stop. An engine refuses to run while another answers there; a socket left by a
// crashed engine is taken over.
class StopEndpoint : public QObject
{
    Q_OBJECT

public:
    explicit StopEndpoint(QObject* parent = nullptr);
    ~StopEndpoint() override;

    // false with *error set when another engine is alive or the endpoint cannot be made.
    bool listen(const QString& runtimeFolder, QString* error);
    // Answers "ok" to every peer that asked to stop, waiting (bounded) until it has left.
    void answerStopped();

Q_SIGNALS:
    // Once, at the first stop request.
    void stopRequested();

private:
    void onNewConnection();
    void onReadable(QLocalSocket* peer);

    QLocalServer m_server;
    QHash<QLocalSocket*, LineBuffer> m_buffers;
    QList<QPointer<QLocalSocket>> m_askers;
    bool m_requested = false;
};
