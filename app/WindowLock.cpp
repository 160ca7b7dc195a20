// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowLock.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr char kLockFile[] = "window.lock";
// An endpoint name and its line end fit in this many bytes.
constexpr int kMaxEndpointLine = 104;

} // namespace

WindowLock::~WindowLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

WindowLock::Take WindowLock::take(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QLatin1String(kLockFile));
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return Take::Unusable;
    // Only this user's own plain file says anything about this user's window.
    struct stat st {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return Take::Unusable;
    }
    m_fd = fd;
    int locked = 0;
    do {
        locked = ::flock(m_fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0)
        return Take::Taken;
    if (errno == EWOULDBLOCK)
        return Take::Held;
    ::close(m_fd);
    m_fd = -1;
    return Take::Unusable;
}

bool WindowLock::publish(const QByteArray& endpoint)
{
    const QByteArray line = endpoint + '\n';
    if (m_fd < 0 || line.size() > kMaxEndpointLine || ::ftruncate(m_fd, 0) != 0)
        return false;
    return ::pwrite(m_fd, line.constData(), size_t(line.size()), 0) == line.size();
}

QByteArray WindowLock::endpoint() const
{
    if (m_fd < 0)
        return {};
    char bytes[kMaxEndpointLine];
    const ssize_t read = ::pread(m_fd, bytes, sizeof bytes, 0);
    if (read <= 0)
        return {};
    const QByteArray text(bytes, qsizetype(read));
    // A line not yet whole is being written.
    const qsizetype end = text.indexOf('\n');
    return end > 0 ? text.left(end) : QByteArray();
}
