#pragma once

#include <QString>

class QTreeWidget;

// One listed file as the data table holds it, read back into numbers.
struct SourceRow {
    QString path;
    int duration = 0;
    int start = 0;
    int end = 0;
};

// The user's operations on the visible file list and the hidden data table, keeping them
// index-aligned and writing every cell in its text form. Rows of the data table beyond the
// file list are pending files, not yet probed.
class SourceTables
{
public:
    SourceTables(QTreeWidget* files, QTreeWidget* data) : m_files(files), m_data(data) {}

    int listedCount() const; // rows of the visible list

    // Appends a pending file: a data row with only its path.
    void appendPending(const QString& path);

    // The lowest selected row of the visible list, or -1.
    int firstSelectedRow() const;
    void removeSelected();
    void clear();

    SourceRow row(int row) const;
    // Writes a trim back to both tables; duration and status stay.
    void writeTrim(int row, int start, int end);

private:
    QTreeWidget* m_files;
    QTreeWidget* m_data;
};
