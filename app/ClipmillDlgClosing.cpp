// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillDlg.h"

#include "app/OptionKeys.h"
#include "app/Shell.h"
#include "contract/ProfileFile.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>

// Every way of closing runs this first; false while a batch runs, and then nothing is
// written and the work copy stays.
bool CClipmillDlg::SaveStateOnClose()
{
    if (m_run->activity() == WindowRun::Activity::Converting) {
        m_shell.messageBox(this, QStringLiteral("Please stop converting before close!"),
                           QStringLiteral("Warning"), QMessageBox::Information, QMessageBox::Ok);
        return false;
    }
    m_run->endForClosing(); // a probe under way: the window leaves no engine behind
    const QString ini = optionFile();
    if (!isMinimized()) {
        // A minimised window has no size worth keeping; the stored one stays.
        const QSize outer = outerSize();
        ProfileFile::writeText(ini, OptionKeys::kStatus, OptionKeys::kWidth,
                               QString::number(outer.width()));
        ProfileFile::writeText(ini, OptionKeys::kStatus, OptionKeys::kHeight,
                               QString::number(outer.height()));
        for (size_t i = 0; i < OptionKeys::kColumnWidthKeys.size(); ++i)
            ProfileFile::writeText(ini, OptionKeys::kStatus, OptionKeys::kColumnWidthKeys[i],
                                   QString::number(m_listFiles->header()->sectionSize(int(i))));
    }
    ProfileFile::writeText(ini, OptionKeys::kOptions, OptionKeys::kDirectory,
                           m_run->outputFolder());
    return true;
}

void CClipmillDlg::OnOK()
{
    if (SaveStateOnClose())
        endDialog(QDialog::Accepted);
}

void CClipmillDlg::OnCancel()
{
    if (SaveStateOnClose())
        endDialog(QDialog::Rejected);
}

// The close button saves, then ends the dialog as Escape does (which saves once more).
void CClipmillDlg::OnClose()
{
    if (SaveStateOnClose())
        OnCancel();
}

void CClipmillDlg::endDialog(int result)
{
    m_ending = true;
    done(result);
}

void CClipmillDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Push buttons are never default buttons here: Enter on one clicks it.
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            button->click();
            return;
        }
        OnOK();
        return;
    case Qt::Key_Escape:
        OnCancel();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void CClipmillDlg::closeEvent(QCloseEvent* event)
{
    if (!m_ending)
        OnClose();
    if (m_ending)
        event->accept();
    else
        event->ignore();
}
