/*
 * Keeps two tree widgets in step by row number. Appending touches the data table alone, while
 * removing, clearing and trimming change both. Numbers live as plain text in the data table, where
 * row() parses them back; the file list gets the same times as "hh:mm:ss".
 */
#include "sources/SourceTables.h"

#include "contract/LeadingNumber.h"
#include "sources/FormatSeconds.h"
#include "sources/SourceColumns.h"

#include <QTreeWidget>

int SourceTables::listedCount() const
{
    return m_files->topLevelItemCount();
}

void SourceTables::appendPending(const QString& path)
{
    m_data->addTopLevelItem(new QTreeWidgetItem(QStringList{path}));
}

int SourceTables::firstSelectedRow() const
{
    for (int r = 0; r < listedCount(); ++r) {
        if (m_files->topLevelItem(r)->isSelected())
            return r;
    }
    return -1;
}

void SourceTables::removeSelected()
{
    // Each removal shifts the later rows up, so the search starts afresh.
    for (int r = firstSelectedRow(); r >= 0; r = firstSelectedRow()) {
        // takeTopLevelItem() hands the item over to the caller, which must delete it.
        delete m_files->takeTopLevelItem(r);
        delete m_data->takeTopLevelItem(r);
    }
}

void SourceTables::clear()
{
    m_files->clear();
    m_data->clear();
}

// The row must exist in the data table.
SourceRow SourceTables::row(int row) const
{
    const QTreeWidgetItem* data = m_data->topLevelItem(row);
    return {data->text(kDataPath), leadingNumber(data->text(kDataDuration)),
            leadingNumber(data->text(kDataStart)), leadingNumber(data->text(kDataEnd))};
}

void SourceTables::writeTrim(int row, int start, int end)
{
    QTreeWidgetItem* data = m_data->topLevelItem(row);
    data->setText(kDataStart, QString::number(start));
    data->setText(kDataEnd, QString::number(end));
    QTreeWidgetItem* file = m_files->topLevelItem(row);
    file->setText(kFileStart, FormatSeconds(start));
    file->setText(kFileEnd, FormatSeconds(end));
}
