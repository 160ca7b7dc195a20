#include "app/ClipmillDlg.h"

#include "app/Shell.h"
#include "resources/ControlIds.h"
#include "sources/RangeDialog.h"
#include "sources/SourceTables.h"

#include <QTreeWidget>

void CClipmillDlg::OnAdd()
{
    AddSources(m_shell.openFileNames(this, QStringLiteral("Flv Files (*.flv)")));
}

// Files dropped on the list come in as if picked with Add.
bool CClipmillDlg::OnDropFiles(const QStringList& paths)
{
    if (!control(ControlId::kAdd)->isEnabled())
        return false;
    AddSources(paths);
    return true;
}

void CClipmillDlg::AddSources(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    SourceTables tables(m_listFiles, m_listData);
    for (const QString& path : paths)
        tables.appendPending(path); // listed only once its probe succeeds
    EnableControls(false, false);
    ProbeNextFile();
}

void CClipmillDlg::OnRemove()
{
    SourceTables(m_listFiles, m_listData).removeSelected();
}

void CClipmillDlg::OnClear()
{
    SourceTables(m_listFiles, m_listData).clear();
}

void CClipmillDlg::OnEdit()
{
    SourceTables tables(m_listFiles, m_listData);
    if (tables.listedCount() == 0)
        return;
    const int row = tables.firstSelectedRow();
    if (row < 0) {
        m_shell.messageBox(this, QStringLiteral("Please select a file"), QStringLiteral("Warning"),
                           QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    const SourceRow source = tables.row(row);
    CRangeDialog dlg(this);
    dlg.m_strFile = source.path;
    dlg.m_nDuration = source.duration;
    dlg.m_nStart = source.start;
    dlg.m_nEnd = source.end;
    if (dlg.DoModal([this](QDialog& modal) { return m_shell.execDialog(modal); }) !=
        QDialog::Accepted)
        return;
    tables.writeTrim(row, dlg.m_nStart, dlg.m_nEnd);
}

void CClipmillDlg::OnDblclkFileList()
{
    if (m_batch.m_bConverting)
        return;
    OnEdit();
}
