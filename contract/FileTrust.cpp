#include "contract/FileTrust.h"

#include <QFile>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace FileTrust
{

bool isTrusted(const QString& path, bool allowRoot, QString* why)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    Q_UNUSED(allowRoot);
    Q_UNUSED(why);
    return true;
#else
    struct stat st {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        *why = QStringLiteral("%1 cannot be read").arg(path);
        return false;
    }
    const bool ownOwner = st.st_uid == ::getuid() || (allowRoot && st.st_uid == 0);
    if (!ownOwner) {
        *why = QStringLiteral("%1 belongs to another user").arg(path);
        return false;
    }
    if ((st.st_mode & S_IWOTH) != 0) {
        *why = QStringLiteral("%1 can be changed by other users").arg(path);
        return false;
    }
    return true;
#endif
}

} // namespace FileTrust
