#include "contract/RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace RuntimeFolder
{

QString path(QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
#ifdef Q_OS_WIN
    const QString folder = QDir::tempPath() + QStringLiteral("/reelpress");
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create the runtime folder %1").arg(folder));
    return folder;
#else
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const QString folder = !runtime.isEmpty()
                               ? QFile::decodeName(runtime) + QStringLiteral("/reelpress")
                               : QDir::tempPath() + QStringLiteral("/reelpress-%1").arg(getuid());
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QStringLiteral("cannot create the runtime folder %1").arg(folder));
    struct stat st {
    };
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return fail(QStringLiteral("the runtime folder %1 is not a folder").arg(folder));
    if (st.st_uid != getuid())
        return fail(QStringLiteral("the runtime folder %1 belongs to another user").arg(folder));
    if ((st.st_mode & 077) != 0)
        return fail(QStringLiteral("the runtime folder %1 is open to other users").arg(folder));
    return folder;
#endif
}

} // namespace RuntimeFolder
