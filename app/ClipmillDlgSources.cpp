#include "app/ClipmillDlg.h"

#include "app/Shell.h"
#include "resources/ControlIds.h"
#include "sources/RangeDialog.h"
#include "sources/SourceTables.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>

// The chooser starts where the last Add picked its files, in the home folder the first time.
void CClipmillDlg::OnAdd()
{
    const QStringList picked =
        m_shell.openFileNames(this, QStringLiteral("Flv Files (*.flv)"),
                              m_strAddFolder.isEmpty() ? QDir::homePath() : m_strAddFolder);
    if (!picked.isEmpty())
        m_strAddFolder = QFileInfo(picked.first()).absolutePath();
    AddSources(picked);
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
    m_run->probePending();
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
    if (m_run->activity() == WindowRun::Activity::Converting)
        return;
    OnEdit();
}
