// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSortFilterProxyModel>

class BatchModel;

// The two cuts of the batch the window shows. The visible file list: the listed rows, in
// their five shown columns. The hidden data table: every row, pending ones included, in its
// four decimal columns. Neither sorts: rows keep the batch's order and numbers.
class ListedSources : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit ListedSources(BatchModel* batch, QObject* parent = nullptr);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
};

class SourceDataTable : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit SourceDataTable(BatchModel* batch, QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsColumn(int sourceColumn, const QModelIndex& sourceParent) const override;
};
