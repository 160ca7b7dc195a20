#include "run/EngineStop.h"

#include "contract/EngineProtocol.h"

#include <QDeadlineTimer>
#include <QLocalSocket>
#include <QThread>

namespace
{

constexpr int kRetryPauseMs = 20;

bool awaitAnswer(QLocalSocket& socket, const QDeadlineTimer& deadline)
{
    LineBuffer lines;
    while (!deadline.hasExpired()) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            break;
        for (const QByteArray& line : lines.feed(socket.readAll())) {
            if (line == EngineProtocol::kStopAnswer)
                return true;
        }
    }
    // The engine may answer and close in one go.
    for (const QByteArray& line : lines.feed(socket.readAll())) {
        if (line == EngineProtocol::kStopAnswer)
            return true;
    }
    return false;
}

} // namespace

bool requestEngineStop(const QString& runtimeFolder, int boundMs,
                       const std::function<bool()>& engineMayListen)
{
    if (runtimeFolder.isEmpty())
        return false;
    const QString endpoint =
        runtimeFolder + QLatin1Char('/') + QLatin1String(EngineProtocol::kStopEndpoint);
    const QDeadlineTimer deadline(boundMs);
    QLocalSocket socket;
    for (;;) {
        socket.connectToServer(endpoint);
        if (socket.waitForConnected(int(deadline.remainingTime())))
            break;
        if (deadline.hasExpired() || !engineMayListen())
            return false;
        QThread::msleep(kRetryPauseMs);
    }
    socket.write(EngineProtocol::formatMessage({EngineProtocol::ENGINE_STOP, 0}));
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    return awaitAnswer(socket, deadline);
}
