// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/OutputNaming.h"

#include "contract/NativePath.h"
#include "contract/OutputClaim.h"
#include "contract/PathSeparator.h"

#include <QDir>

namespace OutputNaming
{

// Names output files and yields the keys for comparing paths. baseName() supplies the stem that
// distinctOutputPath() numbers until the caller's isTaken accepts a name; no state is kept between
// calls.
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
        // The plain name counts as the first, so isTaken is asked at most kMaxNumber times, and
        // the loop ends even if it refuses everything.
        if (n > OutputClaim::kMaxNumber)
            return std::nullopt;
        path = outputFolder + baseName + QStringLiteral(" (%1)").arg(n) + extension;
    }
    return path;
}

QStringList fileKeys(const QString& path)
{
    const QString absolute = NativePath::absolute(path);
    const qsizetype cut = absolute.lastIndexOf(QLatin1Char(kPathSeparator));
    // For "/clip.avi" the cut is at 0 and the part before it would be empty, so the root is named
    // outright.
    const QString folder =
        NativePath::canonical(cut > 0 ? absolute.left(cut) : QStringLiteral("/"));
    // Resolving only the folder gives a key for a file that does not exist yet; cleanPath folds
    // the double separator that a root folder leaves.
    QStringList keys{folder.isEmpty() ? absolute
                                      : QDir::cleanPath(folder + QLatin1Char(kPathSeparator) +
                                                        absolute.mid(cut + 1))};
    const QString resolved = NativePath::canonical(absolute);
    if (!resolved.isEmpty() && resolved != keys.first())
        keys << resolved;
    return keys;
}

} // namespace OutputNaming
