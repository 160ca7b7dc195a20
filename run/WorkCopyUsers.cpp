// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/WorkCopyUsers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

// Another window holds the folder alone only while it writes or removes the copy.
constexpr int kShareBoundMs = 2000;
constexpr int kRetryPauseMs = 10;

bool lock(int fd, int how)
{
    int result = 0;
    do {
        result = ::flock(fd, how);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

} // namespace

WorkCopyUsers::WorkCopyUsers(const QString& workFolder)
    : m_fd(::open(QFile::encodeName(workFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

WorkCopyUsers::~WorkCopyUsers()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool WorkCopyUsers::join(const std::function<void()>& first)
{
    // Without the folder there is nobody to share with, and no copy to keep either.
    if (m_fd < 0) {
        first();
        return true;
    }
    const bool alone = lock(m_fd, LOCK_EX | LOCK_NB);
    if (alone)
        first();
    // Past the bound (someone holds the folder for good) the window runs on unguarded.
    const QDeadlineTimer deadline(kShareBoundMs);
    while (!lock(m_fd, LOCK_SH | LOCK_NB) && !deadline.hasExpired())
        QThread::msleep(kRetryPauseMs);
    return alone;
}

bool WorkCopyUsers::leave(const std::function<void()>& last)
{
    // Closing may come more than once; only the first counts.
    if (m_left)
        return false;
    m_left = true;
    const bool alone = m_fd < 0 || lock(m_fd, LOCK_EX | LOCK_NB);
    if (alone)
        last();
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    return alone;
}
