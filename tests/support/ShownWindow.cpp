// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ShownWindow.h"

// Builds the shell before the window that is given a reference to it; after a failed start-up both
// objects remain until close.
bool ShownWindow::open(const QString& programFolder)
{
    m_shell = std::make_unique<ScriptedShell>(programFolder);
    m_shell->onStart = [](const QString&, qint64*) { return true; };
    m_dlg = std::make_unique<CClipmillDlg>(*m_shell);
    if (!m_dlg->OnInitDialog())
        return false;
    m_dlg->show();
    return true;
}

void ShownWindow::close()
{
    m_dlg.reset();
    m_shell.reset();
}
