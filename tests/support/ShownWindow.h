// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ClipmillDlg.h"
#include "tests/support/ScriptedShell.h"

#include <memory>

// The main window as a user first sees it: started and shown on a scripted shell whose engine
// starts succeed without a process. Opened in a test's init, closed in its cleanup.
class ShownWindow
{
public:
    // False when start-up fails.
    bool open(const QString& programFolder);
    // The window first, then the shell it asks.
    void close();

    CClipmillDlg& dlg() const { return *m_dlg; }

private:
    std::unique_ptr<ScriptedShell> m_shell;
    std::unique_ptr<CClipmillDlg> m_dlg;
};
