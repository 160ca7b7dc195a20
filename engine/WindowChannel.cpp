#include "engine/WindowChannel.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{

constexpr int kConnectTimeoutMs = 3000;
constexpr int kFlushTimeoutMs = 3000;

} // namespace

bool WindowChannel::open(const QString& runtimeFolder, int window, QString* error)
{
    const QString path = runtimeFolder + QLatin1Char('/') +
                         QString::fromLatin1(EngineProtocol::windowEndpointName(window));
#ifndef Q_OS_WIN
    struct stat st {
    };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
        *error = QStringLiteral("the window's socket %1 is missing").arg(path);
        return false;
    }
    if (st.st_uid != getuid()) {
        *error = QStringLiteral("the window's socket %1 belongs to another user").arg(path);
        return false;
    }
#endif
    m_socket.connectToServer(path, QIODevice::WriteOnly);
    if (!m_socket.waitForConnected(kConnectTimeoutMs)) {
        *error = QStringLiteral("the window's socket %1 does not answer: %2")
                     .arg(path, m_socket.errorString());
        return false;
    }
    return true;
}

bool WindowChannel::isOpen() const
{
    return m_socket.state() == QLocalSocket::ConnectedState;
}

void WindowChannel::send(const EngineProtocol::Message& message)
{
    if (!isOpen())
        return;
    m_socket.write(EngineProtocol::formatMessage(message));
    m_socket.flush();
}

void WindowChannel::close()
{
    if (!isOpen())
        return;
    if (m_socket.bytesToWrite() > 0)
        m_socket.waitForBytesWritten(kFlushTimeoutMs);
    m_socket.disconnectFromServer();
    if (m_socket.state() != QLocalSocket::UnconnectedState)
        m_socket.waitForDisconnected(kFlushTimeoutMs);
}
