#include "engine/OpenedFile.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

OpenedFile::~OpenedFile()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept : m_fd(other.m_fd), m_status(other.m_status)
{
    other.m_fd = -1;
}

OpenedFile& OpenedFile::operator=(OpenedFile&& other) noexcept
{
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
    const QByteArray native = QFile::encodeName(path);
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(native.constData(), flags);
    if (fd < 0) {
        if (errno == ELOOP && !followLink)
            *why = QStringLiteral("%1 is a link").arg(path);
        else if (errno == ENOENT)
            *why = QStringLiteral("%1 is missing").arg(path);
        else
            *why = QStringLiteral("%1 cannot be opened: %2")
                       .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::fstat(fd, &m_status) != 0) {
        ::close(fd);
        *why = QStringLiteral("%1 cannot be read").arg(path);
        return false;
    }
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
    return true;
}

QByteArray OpenedFile::descriptorPath() const
{
    return "/proc/self/fd/" + QByteArray::number(m_fd);
}

bool OpenedFile::isSameFileAs(const QString& path) const
{
    struct stat st {
    };
    return m_fd >= 0 && ::stat(QFile::encodeName(path).constData(), &st) == 0 &&
           st.st_dev == m_status.st_dev && st.st_ino == m_status.st_ino;
}
