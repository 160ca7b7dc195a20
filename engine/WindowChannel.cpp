// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/WindowChannel.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int kConnectTimeoutMs = 3000;
constexpr int kSendTimeoutMs = 3000;

// A process that has died but not yet been collected by its parent counts as gone.
bool isAlive(pid_t process)
{
    if (::kill(process, 0) != 0 && errno == ESRCH)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(process));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype state = line.lastIndexOf(") ") + 2;
    return state < 2 || state >= line.size() || (line.at(state) != 'Z' && line.at(state) != 'X');
}

} // namespace

WindowChannel::WindowChannel(QObject* parent) : QObject(parent) {}

bool WindowChannel::open(const QString& runtimeFolder, int window, QString* error)
{
    m_window = window;
    m_path = runtimeFolder + QLatin1Char('/') +
             QString::fromLatin1(EngineProtocol::windowEndpointName(window));
    struct stat st {
    };
    if (::lstat(QFile::encodeName(m_path).constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) {
        *error = QStringLiteral("the window's socket %1 is missing").arg(m_path);
        return false;
    }
    if (st.st_uid != ::getuid()) {
        *error = QStringLiteral("the window's socket %1 belongs to another user").arg(m_path);
        return false;
    }
    int problem = 0;
    const int fd = LocalStream::connectTo(m_path, kConnectTimeoutMs, &problem);
    if (fd < 0) {
        *error = QStringLiteral("the window's socket %1 does not answer: %2")
                     .arg(m_path, QString::fromLocal8Bit(std::strerror(problem)));
        return false;
    }
    m_stream = new LocalStream(fd, this);
    // The window never writes; what it might send is of no interest.
    connect(m_stream, &LocalStream::closed, this, &WindowChannel::lost);
    return true;
}

bool WindowChannel::isOpen() const
{
    return m_stream && m_stream->isOpen();
}

void WindowChannel::send(const EngineProtocol::Message& message)
{
    if (isOpen())
        m_stream->send(EngineProtocol::formatMessage(message), kSendTimeoutMs);
}

void WindowChannel::close()
{
    if (m_stream)
        m_stream->close();
}

void WindowChannel::removeIfAbandoned()
{
    // Asking the socket would do harm: a live window may take a connection for its next run.
    const pid_t window = pid_t(EngineProtocol::windowProcess(m_window));
    if (window <= 0 || isAlive(window))
        return;
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st {
    };
    if (::lstat(native.constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::getuid())
        ::unlink(native.constData());
}
