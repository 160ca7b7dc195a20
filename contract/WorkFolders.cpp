// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/WorkFolders.h"

#include "contract/EngineProtocol.h"
#include "contract/PathSeparator.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace WorkFolders
{

// Chooses the folders for work files, logs and lasting state, and ends each path in a separator so
// that a file name can be appended directly. The log folder is picked from the other two by
// whether the program folder is writable.
QString withTrailingSeparator(const QString& path)
{
    if (path.endsWith(QLatin1Char(kPathSeparator)))
        return path;
    return path + QLatin1Char(kPathSeparator);
}

QString programFolder(const QString& programFilePath)
{
    const qsizetype cut = programFilePath.lastIndexOf(QLatin1Char(kPathSeparator));
    // "/opt/app/run" is cut to "/opt/app" and returned as "/opt/app/".
    const QString folder = cut < 0 ? QString() : programFilePath.left(cut);
    return withTrailingSeparator(folder);
}

QString workFolder()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // mkpath also succeeds for a folder that already exists, so the temporary folder is used only
    // when the documents folder is unknown or cannot be made.
    if (!folder.isEmpty() && !QDir().mkpath(folder))
        folder.clear();
    if (folder.isEmpty())
        folder = QDir::tempPath();
    if (folder.isEmpty()) {
        // The temporary folder the environment names does not exist: still name it (the
        // work copy then fails), rather than fall back to the file system's root.
        folder = QDir::cleanPath(qEnvironmentVariable("TMPDIR", QStringLiteral("/tmp")));
    }
    return withTrailingSeparator(QDir::toNativeSeparators(folder));
}

QString runLogFolder(const QString& programFolder)
{
    const QFileInfo program(programFolder);
    if (program.isDir() && program.isWritable())
        return workFolder();
    return stateFolder();
}

QString stateFolder()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // An unset variable reads as empty, which is not absolute, so unset, empty and relative values
    // all lead to the home folder's default.
    if (!QDir::isAbsolutePath(state))
        state = QDir::homePath() + QStringLiteral("/.local/state");
    const QString folder = state + QLatin1Char('/') + QLatin1String(EngineProtocol::kUserSubfolder);
    QDir().mkpath(folder);
    return withTrailingSeparator(QDir::toNativeSeparators(folder));
}

} // namespace WorkFolders
