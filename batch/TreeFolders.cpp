// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/TreeFolders.h"

#include "contract/NativeName.h"
#include "contract/NativePath.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Owns one open folder and closes it on every return path. It cannot be copied, as two owners
// would close the same number twice; a negative value means nothing is open.
class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // fd must not be the descriptor already held, which would be closed and then kept.
    void reset(int fd)
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

QString cause(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool makeTreeFolder(const QString& outputFolder, const QString& relative, QString* why)
{
    // Folders made before a later part fails are left in place. An empty relative path succeeds
    // once the output folder itself opens.
    const QString top = QDir::cleanPath(outputFolder);
    Descriptor folder(
        ::open(NativeName::toBytes(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        *why = QStringLiteral("%1: %2").arg(cause(errno), top);
        return false;
    }
    // The closing slash keeps "/out2" from counting as inside "/out".
    const QString inside = NativePath::canonical(top) + QLatin1Char('/');
    QString reached = top;
    for (const QString& part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        reached += QLatin1Char('/') + part;
        const QByteArray name = NativeName::toBytes(part);
        // EEXIST also comes for a file or a link of that name, so it is passed over here and the
        // open below tells them apart.
        if (::mkdirat(folder.get(), name.constData(), 0777) != 0 && errno != EEXIST) {
            *why = QStringLiteral("%1: the folder %2 cannot be made").arg(cause(errno), reached);
            return false;
        }
        // O_NOFOLLOW makes the open fail on a link, so a plain folder is entered at once and a
        // link goes through the check below.
        int next = ::openat(folder.get(), name.constData(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            // Kept for the message, since fstatat may overwrite errno.
            const int error = errno;
            struct stat entry {
            };
            const bool link =
                ::fstatat(folder.get(), name.constData(), &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(entry.st_mode);
            if (!link) {
                *why = QStringLiteral("%1: %2").arg(cause(error), reached);
                return false;
            }
            // With a slash here as well, a link to the output folder itself still matches.
            const QString target = NativePath::canonical(reached) + QLatin1Char('/');
            if (!target.startsWith(inside)) {
                *why = QStringLiteral("%1 is a link that leads out of the output folder %2")
                           .arg(reached, top);
                return false;
            }
            next = ::openat(folder.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (next < 0) {
                *why = QStringLiteral("%1: %2").arg(cause(errno), reached);
                return false;
            }
        }
        // The next part is made and opened relative to this folder, not by its whole path.
        folder.reset(next);
    }
    return true;
}
