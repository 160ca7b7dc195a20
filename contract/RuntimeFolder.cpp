// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/RuntimeFolder.h"

#include <QDir>
#include <QFile>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace RuntimeFolder
{
namespace
{

// How many names in the shared temporary folder are tried before giving up.
constexpr int kSharedCandidates = 16;

enum class Use { Ours, Taken, Open, Failed };

// Makes folder when it is missing and says whether it is this user's private folder.
Use use(const QString& folder)
{
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return Use::Failed;
    struct stat st {
    };
    if (::lstat(native.constData(), &st) != 0)
        return Use::Failed;
    if (!S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return Use::Taken;
    return (st.st_mode & 077) != 0 ? Use::Open : Use::Ours;
}

} // namespace

QString path(QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return QString();
    };
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    QStringList candidates;
    if (!runtime.isEmpty()) {
        candidates << QFile::decodeName(runtime) + QStringLiteral("/reelpress");
    } else {
        // Anyone may make a name in the shared folder first: a name someone else holds is passed
        // over for the next one, which every program of this user tries in the same order.
        const QString base = QDir::tempPath() + QStringLiteral("/reelpress-%1").arg(getuid());
        candidates << base;
        for (int n = 1; n < kSharedCandidates; ++n)
            candidates << base + QStringLiteral("-%1").arg(n);
    }
    for (const QString& folder : std::as_const(candidates)) {
        switch (use(folder)) {
        case Use::Ours:
            return folder;
        case Use::Taken:
            if (candidates.size() > 1)
                continue;
            return fail(
                QStringLiteral("the runtime folder %1 belongs to another user or is no folder")
                    .arg(folder));
        case Use::Open:
            return fail(QStringLiteral("the runtime folder %1 is open to other users").arg(folder));
        case Use::Failed:
            return fail(QStringLiteral("cannot create the runtime folder %1").arg(folder));
        }
    }
    return fail(QStringLiteral("every runtime folder name in %1 is taken by another user")
                    .arg(QDir::tempPath()));
}

} // namespace RuntimeFolder
