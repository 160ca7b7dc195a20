// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/BatchViews.h"

#include "run/BatchModel.h"
#include "sources/SourceColumns.h"

#include <QStringList>

// Shows one BatchModel through two filters that hold no data of their own: one drops the pending
// rows, the other keeps the rows, cuts the columns after kDataEnd and swaps the displayed text.
ListedSources::ListedSources(BatchModel* batch, QObject* parent) : QSortFilterProxyModel(parent)
{
    setSourceModel(batch);
}

bool ListedSources::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // The state is read from column 0, whichever column is shown.
    return sourceModel()->index(sourceRow, 0, sourceParent).data(BatchModel::kStateRole).toInt() !=
           int(BatchModel::State::Pending);
}

SourceDataTable::SourceDataTable(BatchModel* batch, QObject* parent) : QSortFilterProxyModel(parent)
{
    setSourceModel(batch);
}

QVariant SourceDataTable::data(const QModelIndex& index, int role) const
{
    // The role is swapped before the base class maps the index, so the same cell can read
    // differently in the two views.
    if (role == Qt::DisplayRole)
        role = BatchModel::kDataTextRole;
    else if (role == Qt::ToolTipRole)
        return {};
    return QSortFilterProxyModel::data(index, role);
}

QVariant SourceDataTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers{QStringLiteral("full path"), QStringLiteral("duration"),
                                     QStringLiteral("start"), QStringLiteral("end")};
    // Sections outside 0 to 3 get an empty value instead of an access past the list.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= headers.size())
        return {};
    return headers.at(section);
}

bool SourceDataTable::filterAcceptsColumn(int sourceColumn, const QModelIndex&) const
{
    return sourceColumn <= kDataEnd;
}
