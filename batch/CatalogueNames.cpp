// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/CatalogueNames.h"

namespace CatalogueNames
{
namespace
{

QString head(const QString& entry)
{
    // Without a " (" the whole entry is its own head.
    const qsizetype remark = entry.indexOf(QLatin1String(" ("));
    return remark < 0 ? entry : entry.left(remark);
}

QString listed(const QStringList& list)
{
    return QLatin1Char('"') + list.join(QLatin1String("\", \"")) + QLatin1Char('"');
}

} // namespace

QString key(const QString& text)
{
    QString k;
    for (const QChar c : text) {
        if (c.isLetterOrNumber())
            k += c.toLower();
    }
    return k;
}

QString shortName(const QString& entry)
{
    return head(entry).toLower();
}

// A whole-entry match returns at once, even after heads have matched, so a head decides only when
// no whole entry answers and exactly one head does.
Match find(const QString& name, const QStringList& list, const QString& what)
{
    const QString wanted = key(name);
    QList<int> byHead;
    for (int i = 0; i < list.size(); ++i) {
        // A name such as "--" has an empty key, which must not match an entry without letters or
        // digits.
        if (!wanted.isEmpty() && key(list.at(i)) == wanted)
            return {i, QString()};
        if (!wanted.isEmpty() && key(head(list.at(i))) == wanted)
            byHead << i;
    }
    if (byHead.size() == 1)
        return {byHead.first(), QString()};
    if (byHead.isEmpty())
        return {-1, QStringLiteral("no %1 \"%2\"; there are %3").arg(what, name, listed(list))};
    // With "MP4 (A)" and "MP4 (B)" in the list, "mp4" lands here, and the error quotes just those
    // two.
    QStringList candidates;
    for (int i : byHead)
        candidates << list.at(i);
    return {-1, QStringLiteral("%1 \"%2\" could be %3").arg(what, name, listed(candidates))};
}

} // namespace CatalogueNames
