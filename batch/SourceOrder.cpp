// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/SourceOrder.h"

#include "batch/OutputPlan.h"
#include "contract/NativeName.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <numeric>

// Fixes the order of a run's files, names their outputs and picks out one task's share. Each task
// plans the whole list by itself and only then cuts it, with no exchange between tasks. The shares
// therefore fit together only while each task sees the same files and options.
std::optional<Shard> parseShard(const QString& text)
{
    // Nine digits at most, so toInt() cannot overflow.
    static const QRegularExpression form(QStringLiteral("^(\\d{1,9})/(\\d{1,9})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const Shard shard{m.captured(1).toInt(), m.captured(2).toInt()};
    // Refuses 0/4 and 5/4. A count of 0 fails as well, since no index fits it, so the modulo in
    // planFiles() never divides by zero.
    if (shard.index < 1 || shard.index > shard.count)
        return std::nullopt;
    return shard;
}

namespace
{

// With root /v, the source /v/a/b/x.flv gives "a/b/" and /v/x.flv gives an empty string.
QString treeFolder(const QString& source, const QString& root)
{
    if (root.isEmpty())
        return QString();
    const QString relative = QDir(root).relativeFilePath(QFileInfo(source).path());
    return relative == QLatin1String(".") ? QString() : relative + QLatin1Char('/');
}

} // namespace

PlannedFiles planFiles(SourceFiles found, const QString& outputFolder, bool keepTree,
                       const std::optional<Shard>& shard, int outputType, int videoFormat)
{
    // Sorts indices rather than the files, so that each file still finds its root in the parallel
    // list.
    QList<int> order(found.files.size());
    std::iota(order.begin(), order.end(), 0);
    QList<QByteArray> keys;
    for (const QString& file : std::as_const(found.files))
        keys << NativeName::toBytes(file);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return keys.at(a) < keys.at(b); });

    PlannedFiles all;
    QStringList folders;
    for (int index : std::as_const(order)) {
        all.sources << found.files.at(index);
        all.treeFolders << (keepTree ? treeFolder(found.files.at(index), found.roots.at(index))
                                     : QString());
        folders << outputFolder + all.treeFolders.constLast();
    }
    // Must see the full list: named after the cut, two tasks could not tell that their sources
    // want the same output name.
    all.outputs = plannedOutputs(all.sources, folders, outputType, videoFormat);
    all.unusable = found.unusable;
    if (!shard || shard->count == 1)
        return all;

    PlannedFiles part;
    // Only one task reports these, or each would count the same failures again.
    if (shard->index == 1)
        part.unusable = all.unusable;
    for (int place = 1; place <= all.sources.size(); ++place) {
        // Deals the files out in turn: of 7 files in 3 shards, shard 1 gets places 1, 4 and 7,
        // shard 2 gets 2 and 5, shard 3 gets 3 and 6. Taking the index modulo count too lets the
        // last shard match remainder 0.
        if (place % shard->count != shard->index % shard->count)
            continue;
        part.sources << all.sources.at(place - 1);
        part.outputs << all.outputs.at(place - 1);
        part.treeFolders << all.treeFolders.at(place - 1);
    }
    return part;
}
