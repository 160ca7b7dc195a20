// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ClipmillDlg.h"
#include "resources/ControlIds.h"
#include "run/BatchModel.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QStringList>
#include <QTreeView>

// The window's two lists as they show the batch, found by their control IDs, and rows put
// into the batch as a finished probe leaves them.
namespace BatchRows
{

inline QTreeView* fileList(const CClipmillDlg& dlg)
{
    return dlg.control<QTreeView>(ControlId::kFileList);
}

inline QTreeView* dataTable(const CClipmillDlg& dlg)
{
    return dlg.control<QTreeView>(ControlId::kDataTable);
}

inline int rowCount(const QTreeView* list)
{
    return list->model()->rowCount();
}

inline QString cell(const QTreeView* list, int row, int column, int role = Qt::DisplayRole)
{
    return list->model()->index(row, column).data(role).toString();
}

inline QStringList column(const QTreeView* list, int column)
{
    QStringList cells;
    for (int r = 0; r < rowCount(list); ++r)
        cells << cell(list, r, column);
    return cells;
}

inline QStringList rowCells(const QTreeView* list, int row)
{
    QStringList cells;
    for (int c = 0; c < list->model()->columnCount(); ++c)
        cells << cell(list, row, c);
    return cells;
}

inline void select(QTreeView* list, int row, bool selected = true)
{
    list->selectionModel()->select(
        list->model()->index(row, 0),
        (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
            QItemSelectionModel::Rows);
}

// A listed row, as a finished probe leaves it, with its trim.
inline void listSource(const CClipmillDlg& dlg, const QString& path, int duration, int start,
                       int end)
{
    BatchModel& batch = dlg.run().model();
    batch.appendPending({path});
    const int row = batch.listedCount();
    batch.listProbed(row, duration);
    if (start != 0 || end != duration)
        batch.setTrim(row, start, end);
}

// A file added and not yet probed.
inline void addPending(const CClipmillDlg& dlg, const QString& path)
{
    dlg.run().model().appendPending({path});
}

} // namespace BatchRows
