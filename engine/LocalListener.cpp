// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LocalListener.h"

#include "contract/PeerUser.h"
#include "engine/LocalStream.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Listens on a local socket file and turns connections from this user into LocalStream objects.
// listen() makes the file and records its device and inode; close() and holdsItsFile() compare
// these with what the path names now, since another file may have taken its place. The event loop
// calls onPending() when peers wait. A descriptor of -1 means not listening, and close() then does
// nothing.
LocalListener::LocalListener(QObject* parent) : QObject(parent) {}

LocalListener::~LocalListener()
{
    close();
}

bool LocalListener::listen(const QString& path, QString* error)
{
    const QByteArray native = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A path that just fills sun_path is refused too, as the zeroed address must keep a byte for
    // the terminating null.
    if (native.size() >= qsizetype(sizeof address.sun_path)) {
        *error = QStringLiteral("the path %1 is too long for a socket").arg(path);
        return false;
    }
    std::memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // Non-blocking, so that the accept loop in onPending() ends when the queue is empty instead of
    // stalling the event loop.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    struct stat st {
    };
    // Nobody gets through before listen(), so the file is owner-only by then.
    const bool ready =
        fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::chmod(native.constData(), 0600) == 0 && ::lstat(native.constData(), &st) == 0 &&
        ::listen(fd, 8) == 0;
    if (!ready) {
        *error = QStringLiteral("cannot listen on %1: %2")
                     .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    m_fd = fd;
    m_path = path;
    m_device = st.st_dev;
    m_inode = st.st_ino;
    m_notifier = new QSocketNotifier(qintptr(m_fd), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &LocalListener::onPending);
    return true;
}

void LocalListener::close()
{
    if (m_fd < 0)
        return;
    // The notifier is silenced while its descriptor is still valid; the number may be reused once
    // closed.
    m_notifier->setEnabled(false);
    ::close(m_fd);
    m_fd = -1;
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st {
    };
    // A file that replaced ours at this path has another inode and is left alone.
    if (::lstat(native.constData(), &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode)
        ::unlink(native.constData());
}

bool LocalListener::holdsItsFile() const
{
    struct stat st {
    };
    return m_fd >= 0 && ::lstat(QFile::encodeName(m_path).constData(), &st) == 0 &&
           st.st_dev == m_device && st.st_ino == m_inode;
}

void LocalListener::onPending()
{
    for (;;) {
        const int peer = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (peer < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // A peer of another user is hung up on without a signal, and the loop moves on to the next
        // one waiting.
        if (!PeerUser::isOwnUser(peer)) {
            ::close(peer);
            continue;
        }
        Q_EMIT accepted(new LocalStream(peer, this));
        // A slot of accepted() may have called close(), which leaves no descriptor to accept from.
        if (m_fd < 0)
            return;
    }
}
