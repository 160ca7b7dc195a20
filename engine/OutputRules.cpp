// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/OutputRules.h"

#include "contract/NativeName.h"
#include "contract/NativePath.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <sys/statvfs.h>
#include <unistd.h>

namespace OutputRules
{

bool isProbeBitmap(const QString& path, const QStringList& folders)
{
    static const QRegularExpression numbered(QStringLiteral("^[0-9]+\\.bmp$"));
    const QFileInfo bitmap(path);
    if (!QDir::isAbsolutePath(path) || !numbered.match(bitmap.fileName()).hasMatch())
        return false;
    const QString folder = NativePath::canonical(bitmap.absolutePath());
    if (folder.isEmpty())
        return false;
    for (const QString& allowed : folders) {
        if (folder == NativePath::canonical(allowed))
            return true;
    }
    return false;
}

QString refusal(const QString& path, const OpenedFile& source)
{
    struct stat st {
    };
    if (::lstat(NativeName::toBytes(path).constData(), &st) != 0)
        return {}; // nothing there yet
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("the output %1 is not a regular file").arg(path);
    if (source.isSameFileAs(path))
        return QStringLiteral("the output %1 is a source of the job").arg(path);
    return {};
}

FolderState folderState(const QString& outputPath)
{
    FolderState state;
    const QByteArray folder = NativeName::toBytes(QFileInfo(outputPath).absolutePath());
    // As the encoder is refused: a read-only device refuses even the superuser.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        state.error = errno;
    struct statvfs space {
    };
    if (::statvfs(folder.constData(), &space) == 0)
        state.freeBytes = qint64(space.f_bavail) * qint64(space.f_frsize);
    return state;
}

} // namespace OutputRules
