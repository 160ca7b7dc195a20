// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillDlg.h"

#include "app/Shell.h"
#include "resources/ControlIds.h"
#include "run/BatchModel.h"
#include "sources/RangeDialog.h"

#include <QDir>
#include <QFileInfo>

// The chooser starts where the last Add picked its files, in the home folder the first time.
void CClipmillDlg::OnAdd()
{
    const QStringList picked =
        m_shell.openFileNames(this, QStringLiteral("Flv Files (*.flv)"),
                              m_addFolder.isEmpty() ? QDir::homePath() : m_addFolder);
    if (!picked.isEmpty())
        m_addFolder = QFileInfo(picked.first()).absolutePath();
    addSources(picked);
}

// Files dropped on the list come in as if picked with Add.
bool CClipmillDlg::OnDropFiles(const QStringList& paths)
{
    if (!control(ControlId::kAdd)->isEnabled())
        return false;
    addSources(paths);
    return true;
}

void CClipmillDlg::addSources(const QStringList& paths)
{
    m_run->addSources(paths);
}

// Remove is locked while files wait for their probes; only listed rows are selected.
void CClipmillDlg::OnRemove()
{
    m_run->model().removeListed(selectedRows());
}

void CClipmillDlg::OnClear()
{
    m_run->model().clear();
}

void CClipmillDlg::OnEdit()
{
    BatchModel& batch = m_run->model();
    if (batch.listedCount() == 0)
        return;
    const QList<int> selected = selectedRows();
    if (selected.isEmpty()) {
        m_shell.messageBox(this, QStringLiteral("Please select a file"), QStringLiteral("Warning"),
                           QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    const int row = selected.first();
    const BatchModel::Source& source = batch.source(row);
    CRangeDialog dlg(this);
    dlg.m_strFile = source.path;
    dlg.m_nDuration = source.duration;
    dlg.m_nStart = source.start;
    dlg.m_nEnd = source.end;
    if (dlg.DoModal([this](QDialog& modal) { return m_shell.execDialog(modal); }) !=
        QDialog::Accepted)
        return;
    batch.setTrim(row, dlg.m_nStart, dlg.m_nEnd);
}

void CClipmillDlg::OnDblclkFileList()
{
    if (m_run->activity() == WindowRun::Activity::Converting)
        return;
    OnEdit();
}
