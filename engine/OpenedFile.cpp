// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OpenedFile.h"

#include "contract/NativeName.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Owns one read-only descriptor together with the status read from it when it was taken over.
// open() and openIn() differ in how they treat links, and both end in adopt(), which stores the
// pair. The descriptor is closed on destruction or when another replaces it, and moving hands it
// on. Checks on the status therefore speak of the opened file, not of whatever its path names
// later.
OpenedFile::~OpenedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept : m_fd(other.m_fd), m_status(other.m_status)
{
    // Without this, both objects would close the same descriptor.
    other.m_fd = -1;
}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept
{
    // Moving an object onto itself would otherwise close the descriptor it is meant to keep.
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = other.m_fd;
        m_status = other.m_status;
        other.m_fd = -1;
    }
    return *this;
}

bool OpenedFile::open(const QString& path, bool followLink, QString* why)
{
    const QByteArray native = NativeName::toBytes(path);
    // O_NONBLOCK lets a pipe without a writer open at once instead of waiting. O_NOFOLLOW concerns
    // just the last part of the path; links in the folders before it are still followed.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        // With followLink, ELOOP means too many links in a row, so it gets the general message.
        if (errno == ELOOP && !followLink)
            *why = QStringLiteral("%1 is a link").arg(path);
        else if (errno == ENOENT)
            *why = QStringLiteral("%1 is missing").arg(path);
        else
            *why = QStringLiteral("%1 cannot be opened: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return adopt(fd, path, why);
}

bool OpenedFile::openIn(const QString& folder, const QString& name, QString* why)
{
    QString folderPath = folder;
    // A trailing separator would follow a link at the folder's end.
    while (folderPath.size() > 1 && folderPath.endsWith(QLatin1Char('/')))
        folderPath.chop(1);
    const int dir = ::open(NativeName::toBytes(folderPath).constData(),
                           O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // For a link at the folder's end, Linux reports ENOTDIR when O_DIRECTORY and O_NOFOLLOW are
    // combined, hence one message for both errors.
    if (dir < 0) {
        *why = errno == ELOOP || errno == ENOTDIR
                   ? QStringLiteral("the folder %1 is a link or no folder").arg(folderPath)
                   : QStringLiteral("the folder %1 cannot be opened: %2")
                         .arg(folderPath, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    const QString path = folderPath + QLatin1Char('/') + name;
    // Looked up in the folder already opened, so swapping the folder at its path in the meantime
    // has no effect.
    const int fd = ::openat(dir, NativeName::toBytes(name).constData(),
                            O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
    // Saved first, because close() may overwrite errno.
    const int openError = errno;
    ::close(dir);
    if (fd < 0) {
        if (openError == ELOOP)
            *why = QStringLiteral("%1 is a link").arg(path);
        else if (openError == ENOENT)
            *why = QStringLiteral("%1 is missing").arg(path);
        else
            *why = QStringLiteral("%1 cannot be opened: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(openError)));
        return false;
    }
    return adopt(fd, path, why);
}

// Owns fd from the call on: it is closed even on failure, so callers must not close it. A file
// held before is let go only once the new status is read.
bool OpenedFile::adopt(int fd, const QString& shownPath, QString* why)
{
    if (::fstat(fd, &m_status) != 0) {
        ::close(fd);
        *why = QStringLiteral("%1 cannot be read").arg(shownPath);
        return false;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return true;
}

OpenedFile OpenedFile::duplicate() const
{
    OpenedFile copy;
    if (m_fd >= 0) {
        // The copy shares the read position with the original. When no descriptor is free this
        // gives -1, which isOpen() reports as not open.
        copy.m_fd = ::fcntl(m_fd, F_DUPFD_CLOEXEC, 0);
        copy.m_status = m_status;
    }
    return copy;
}

QByteArray OpenedFile::descriptorPath() const
{
    // Descriptor 7 gives "/proc/self/fd/7". "self" is the process using the name, so a child needs
    // the descriptor under the same number, and it is opened close-on-exec.
    return "/proc/self/fd/" + QByteArray::number(m_fd);
}

bool OpenedFile::isSameFileAs(const QString& path) const
{
    struct stat st {
    };
    // stat() follows links, so a link that leads to this file counts as the same file.
    return m_fd >= 0 && ::stat(NativeName::toBytes(path).constData(), &st) == 0 &&
           st.st_dev == m_status.st_dev && st.st_ino == m_status.st_ino;
}
