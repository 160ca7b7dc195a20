// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/BatchModel.h"

#include "contract/NativeName.h"
#include "sources/FormatSeconds.h"
#include "sources/SourceColumns.h"

#include <algorithm>
#include <functional>

namespace
{

// Holds the batch as one list of records and derives every cell from it on request, so a row's two
// text forms cannot drift apart. A file enters as a pending row at the end; listProbed makes it
// Ready or dropPending removes it, and then setProgress, setState and setReason record its
// conversion. Counting and removing listed rows rest on the pending ones staying last. Changes are
// announced through the table model's signals, which views need to stay in step.
constexpr int kFileColumns = 5;

QString statusText(const BatchModel::Source& source)
{
    switch (source.state) {
    case BatchModel::State::Pending:
        return {};
    case BatchModel::State::Ready:
        return QStringLiteral("Ready");
    case BatchModel::State::Converting:
        return QString::asprintf("%d%%", source.percent);
    case BatchModel::State::Done:
        return QStringLiteral("Done");
    case BatchModel::State::Failed:
        return QStringLiteral("Failed");
    case BatchModel::State::Stopped:
        return QStringLiteral("Stopped");
    }
    return {};
}

} // namespace

BatchModel::BatchModel(QObject* parent) : QAbstractTableModel(parent) {}

int BatchModel::rowCount(const QModelIndex& parent) const
{
    // Rows have no children, so a valid parent has none; the table hangs from the invalid root
    // index.
    return parent.isValid() ? 0 : sourceCount();
}

int BatchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kFileColumns;
}

QVariant BatchModel::data(const QModelIndex& index, int role) const
{
    // Turns away invalid indexes, those of another model and those out of range, so the at() calls
    // below stay in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return NativeName::shown(fileText(row, index.column()));
    case kDataTextRole:
        return dataText(row, index.column());
    case kStateRole:
        return int(m_sources.at(row).state);
    case Qt::ToolTipRole:
        if (index.column() == kFileStatus && !m_sources.at(row).reason.isEmpty())
            return NativeName::shown(m_sources.at(row).reason);
        return {};
    default:
        return {};
    }
}

QVariant BatchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList headers{QStringLiteral("FLV Video"), QStringLiteral("Duration"),
                                     QStringLiteral("Start"), QStringLiteral("End"),
                                     QStringLiteral("Status")};
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= headers.size())
        return {};
    return headers.at(section);
}

int BatchModel::listedCount() const
{
    // Pending rows are the last ones.
    int listed = sourceCount();
    // Counts back from the end: five rows with the last two pending give 3, and an all-pending or
    // empty list gives 0.
    while (listed > 0 && m_sources.at(listed - 1).state == State::Pending)
        --listed;
    return listed;
}

QStringList BatchModel::sourcePaths() const
{
    QStringList paths;
    for (const Source& source : m_sources)
        paths << source.path;
    return paths;
}

QString BatchModel::fileText(int row, int column) const
{
    const Source& source = m_sources.at(row);
    if (column == kFilePath)
        return source.path;
    // Keeps the zeros of an unprobed file from appearing as a real length and trim.
    if (source.state == State::Pending)
        return {};
    switch (column) {
    case kFileDuration:
        return FormatSeconds(source.duration);
    case kFileStart:
        return FormatSeconds(source.start);
    case kFileEnd:
        return FormatSeconds(source.end);
    case kFileStatus:
        return statusText(source);
    default:
        return {};
    }
}

QString BatchModel::dataText(int row, int column) const
{
    const Source& source = m_sources.at(row);
    if (column == kDataPath)
        return source.path;
    if (source.state == State::Pending)
        return {};
    switch (column) {
    case kDataDuration:
        return QString::number(source.duration);
    case kDataStart:
        return QString::number(source.start);
    case kDataEnd:
        return QString::number(source.end);
    default:
        return {};
    }
}

JobRow BatchModel::jobRow(int row) const
{
    if (row < 0 || row >= sourceCount())
        return {};
    return {dataText(row, kDataDuration), dataText(row, kDataStart), dataText(row, kDataEnd)};
}

int BatchModel::jobLength(int row) const
{
    const Source& source = m_sources.at(row);
    return source.end - source.start;
}

void BatchModel::appendPending(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    // The last row is inclusive: two paths added to three rows announce 3 to 4. An empty list
    // would announce an end before its start, hence the return above.
    beginInsertRows({}, sourceCount(), sourceCount() + int(paths.size()) - 1);
    for (const QString& path : paths) {
        Source pending;
        pending.path = path;
        m_sources.append(pending);
    }
    endInsertRows();
}

void BatchModel::listProbed(int row, int duration)
{
    Source& source = m_sources[row];
    source.duration = duration;
    source.start = 0;
    source.end = duration;
    // The row must be the first pending one: listing a later one would make listedCount count the
    // pending rows before it too.
    source.state = State::Ready;
    changed(row, kFilePath, kFileStatus);
}

void BatchModel::dropPending(int row)
{
    beginRemoveRows({}, row, row);
    m_sources.removeAt(row);
    endRemoveRows();
}

void BatchModel::removeListed(QList<int> rows)
{
    // From the bottom up, so the rows still to go keep their numbers.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    // Rows 2, 0, 2 become 2, 0; a repeated 2 would otherwise remove whichever row had moved up
    // into its place.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    for (int row : rows) {
        // Checked anew for each row, as the count shrinks with each removal; pending rows are left
        // alone.
        if (row < 0 || row >= listedCount())
            continue;
        beginRemoveRows({}, row, row);
        m_sources.removeAt(row);
        endRemoveRows();
    }
}

void BatchModel::clear()
{
    beginResetModel();
    m_sources.clear();
    endResetModel();
}

void BatchModel::setTrim(int row, int start, int end)
{
    Source& source = m_sources[row];
    source.start = start;
    source.end = end;
    changed(row, kFileStart, kFileEnd);
}

void BatchModel::setProgress(int row, int percent)
{
    // Pending rows are refused too: giving one a state here would list it without a probed length.
    if (row < 0 || row >= listedCount())
        return;
    Source& source = m_sources[row];
    source.state = State::Converting;
    source.percent = percent;
    changed(row, kFileStatus, kFileStatus);
}

void BatchModel::setState(int row, State state)
{
    if (row < 0 || row >= listedCount())
        return;
    m_sources[row].state = state;
    changed(row, kFileStatus, kFileStatus);
}

void BatchModel::setReason(int row, const QString& reason)
{
    // An unchanged reason emits nothing, so views are not asked to refresh for it.
    if (row < 0 || row >= listedCount() || m_sources.at(row).reason == reason)
        return;
    m_sources[row].reason = reason;
    changed(row, kFileStatus, kFileStatus);
}

void BatchModel::changed(int row, int firstColumn, int lastColumn)
{
    // Names no roles, so views take every role of these cells as changed, the state and the data
    // table's text included.
    Q_EMIT dataChanged(index(row, firstColumn), index(row, lastColumn));
}
