// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the window's run tells, connected to what shows it: the progress bar, the time text,
// the locked controls, the messages and the question at a batch's end, which go through the
// seam. The rows reach both lists through the batch model's own signals.
#include "app/ClipmillDlg.h"

#include "app/Shell.h"
#include "contract/NativeName.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QTreeView>
#include <QUrl>

#include <algorithm>

void CClipmillDlg::connectRun()
{
    connect(m_run, &WindowRun::batchLengthChanged, this, [this](int seconds) {
        m_progress->setRange(0, seconds);
        m_progress->setValue(0);
    });
    // The bar stays full for a position past the batch's end, as the Win32 bar does.
    connect(m_run, &WindowRun::positionChanged, this, [this](int seconds) {
        m_progress->setValue(std::clamp(seconds, m_progress->minimum(), m_progress->maximum()));
    });
    connect(m_run, &WindowRun::timeTextChanged, m_staticTime, &QLabel::setText);
    connect(m_run, &WindowRun::activityChanged, this, &CClipmillDlg::showActivity);
    connect(m_run, &WindowRun::noticeDue, this, &CClipmillDlg::showNotice);
    connect(m_run, &WindowRun::questionDue, this, &CClipmillDlg::askQuestion);
    connect(m_run, &WindowRun::folderOpenRequested, this,
            [this](const QString& folder) { m_shell.openUrl(QUrl::fromLocalFile(folder)); });
}

// Convert reads Stop through a batch and Start after it; a probe chain locks it instead.
void CClipmillDlg::showActivity(WindowRun::Activity activity)
{
    const bool batchEnded = m_shownActivity == WindowRun::Activity::Converting &&
                            activity != WindowRun::Activity::Converting;
    m_shownActivity = activity;
    if (batchEnded)
        EnableControls(true, true);
    switch (activity) {
    case WindowRun::Activity::Idle:
        if (!batchEnded)
            EnableControls(true, false);
        return;
    case WindowRun::Activity::Probing:
        EnableControls(false, false);
        return;
    case WindowRun::Activity::Converting:
        EnableControls(false, true);
        return;
    }
}

void CClipmillDlg::showNotice(const QString& text, const QString& caption, WindowRun::Notice notice)
{
    m_shell.messageBox(this, NativeName::shown(text), caption,
                       notice == WindowRun::Notice::Warning ? QMessageBox::Warning
                                                            : QMessageBox::Information,
                       QMessageBox::Ok);
}

void CClipmillDlg::askQuestion(const QString& text, const QString& caption)
{
    const bool yes =
        m_shell.messageBox(this, NativeName::shown(text), caption, QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    m_run->answerQuestion(yes);
}

QList<int> CClipmillDlg::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : m_listFiles->selectionModel()->selectedRows())
        rows << index.row();
    std::sort(rows.begin(), rows.end());
    return rows;
}
