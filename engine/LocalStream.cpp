// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LocalStream.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Carries bytes over one connected local socket, driven by the Qt event loop. The constructor
// makes the descriptor non-blocking, which lets onReadable() drain it without stalling and lets
// send() bound its wait with poll. A descriptor of -1 marks the stream as closed for the methods
// here. Calling close() emits nothing; closed() comes from onReadable() when the peer has gone or
// reading fails.
LocalStream::LocalStream(int descriptor, QObject* parent) : QObject(parent), m_fd(descriptor)
{
    ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalStream::onReadable);
}

LocalStream::~LocalStream()
{
    close();
}

int LocalStream::connectTo(const QString& path, int timeoutMs, int* error)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (native.size() >= qsizetype(sizeof address.sun_path)) {
        *error = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // Left blocking, unlike the listener's socket, because the send timeout below bounds connect()
    // only on a blocking one.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    // A listener with a full queue makes connect wait, up to the send timeout.
    const timeval bound{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *error = errno;
        ::close(fd);
        return -1;
    }
    return fd;
}

bool LocalStream::send(const QByteArray& bytes, int timeoutMs)
{
    // One deadline covers the whole message: if 300 of 1000 ms went on waiting for the first part,
    // the rest has 700 left.
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype sent = 0;
    while (m_fd >= 0 && sent < bytes.size()) {
        // The socket may take just part of the bytes, so sending resumes at the offset.
        // MSG_NOSIGNAL turns a vanished peer into an error return instead of a SIGPIPE that would
        // end the process.
        const ssize_t n =
            ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0) {
            sent += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room{m_fd, POLLOUT, 0};
            if (::poll(&room, 1, int(deadline.remainingTime())) > 0)
                continue;
        }
        return false;
    }
    return m_fd >= 0;
}

void LocalStream::close()
{
    if (m_fd < 0)
        return;
    m_notifier->setEnabled(false);
    ::close(m_fd);
    m_fd = -1;
}

void LocalStream::onReadable()
{
    char buffer[512];
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        if (n > 0) {
            // Chunks follow the buffer, not the sender's messages: 700 waiting bytes arrive as 512
            // and then 188, so receivers must join them.
            Q_EMIT received(QByteArray(buffer, n));
            if (m_fd < 0)
                return; // closed while the bytes were handled
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Reached on end of stream (0) and on read errors alike. Closing comes first, so slots of
        // closed() already find isOpen() false.
        close();
        Q_EMIT closed();
        return;
    }
}
