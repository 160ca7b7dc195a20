// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/OutputNaming.h"

#include "contract/OutputClaim.h"
#include "contract/PathSeparator.h"

#include <QDir>
#include <QFileInfo>

namespace OutputNaming
{

QString baseName(const QString& sourcePath)
{
    const QString fileName =
        sourcePath.mid(sourcePath.lastIndexOf(QLatin1Char(kPathSeparator)) + 1);
    // A leading dot makes a name hidden; it begins no extension.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? fileName : fileName.left(dot);
}

std::optional<QString> distinctOutputPath(const QString& outputFolder, const QString& baseName,
                                          const QString& extension,
                                          const std::function<bool(const QString&)>& isTaken)
{
    QString path = outputFolder + baseName + extension;
    for (int n = 2; isTaken(path); ++n) {
        if (n > OutputClaim::kMaxNumber)
            return std::nullopt;
        path = outputFolder + baseName + QStringLiteral(" (%1)").arg(n) + extension;
    }
    return path;
}

QStringList fileKeys(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absoluteDir().canonicalPath();
    QStringList keys{folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                                      : folder + QLatin1Char('/') + info.fileName()};
    const QString resolved = info.canonicalFilePath();
    if (!resolved.isEmpty() && resolved != keys.first())
        keys << resolved;
    return keys;
}

} // namespace OutputNaming
