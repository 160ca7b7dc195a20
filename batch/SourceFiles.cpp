// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/SourceFiles.h"

#include "run/OutputNaming.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace
{

QStringList flvFilesIn(const QString& folder, bool recursive)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.flv")}, QDir::Files,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext())
        found << it.next();
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

SourceFiles gatherSourceFiles(const QStringList& paths, bool recursive)
{
    SourceFiles sources;
    QSet<QString> seen;
    const auto add = [&](const QString& path, const QString& root) {
        const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
        const QString key = OutputNaming::fileKeys(absolute).last();
        if (seen.contains(key))
            return;
        seen.insert(key);
        sources.files << absolute;
        sources.roots << root;
    };
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QString root = QDir::cleanPath(info.absoluteFilePath());
            for (const QString& file : flvFilesIn(path, recursive))
                add(file, root);
        } else if (info.exists()) {
            add(path, QString());
        } else {
            sources.missing << path;
        }
    }
    return sources;
}
