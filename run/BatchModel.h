// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/JobRow.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QStringList>

// The batch as data: every file the user added, in list order, with its length, its trim,
// where it stands in the batch and why it failed. Lengths are whole seconds, held as numbers
// and turned into text only for the cells. The rows' columns are the visible list's five
// (SourceColumns: FileColumn) in their shown forms; kDataTextRole gives the data table's four
// (DataColumn) in their decimal forms. Pending files (added, not yet probed) are rows in the
// Pending state, always after the listed ones; the visible list leaves them out (see
// BatchViews.h). Every change is told by the model's own signals.
class BatchModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum class State { Pending, Ready, Converting, Done, Failed, Stopped };
    // The cell texts of the data table, for columns 0 to 3.
    static constexpr int kDataTextRole = Qt::UserRole + 1;
    // The row's State, as an int.
    static constexpr int kStateRole = Qt::UserRole + 2;

    struct Source {
        QString path;
        int duration = 0; // seconds; 0 while pending
        int start = 0;
        int end = 0;
        State state = State::Pending;
        int percent = 0; // of the job while Converting
        QString reason;  // why its conversion failed; the Status cell's tooltip
    };

    explicit BatchModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Every row, pending ones included, and the listed ones before them.
    int sourceCount() const { return int(m_sources.size()); }
    int listedCount() const;
    const Source& source(int row) const { return m_sources.at(row); }
    QStringList sourcePaths() const;
    // The data cells the command builders read, and a job's length: end minus start.
    JobRow jobRow(int row) const;
    int jobLength(int row) const;

    // Files picked or dropped wait as pending rows until their probes list them.
    void appendPending(const QStringList& paths);
    // The first pending row passed its probe: listed "Ready", whole, start 0, end its length.
    void listProbed(int row, int duration);
    // A pending row whose probe failed goes.
    void dropPending(int row);
    // Listed rows go, with their data; rows is any order.
    void removeListed(QList<int> rows);
    void clear();
    void setTrim(int row, int start, int end);
    // The row's Status in a batch: a job's percentage while it converts, then its end.
    void setProgress(int row, int percent);
    void setState(int row, State state);
    void setReason(int row, const QString& reason);

private:
    // The designed cell texts: the visible list's ("00:01:05", "Ready", "42%") and the data
    // table's ("65"; a pending row's cells other than its path are empty).
    QString fileText(int row, int column) const;
    QString dataText(int row, int column) const;
    void changed(int row, int firstColumn, int lastColumn);

    QList<Source> m_sources;
};
