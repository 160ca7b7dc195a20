// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class CClipmillDlg;

// Closes the window when the system asks the program to end (a signal), as the user's close
// does: boxes and nested dialogs over it are cancelled first, and a batch under way is
// stopped as Stop does, then the window closes with the engine stopped, the settings saved
// and the work copy removed. A request while one is under way adds nothing.
class OutsideClose : public QObject
{
    Q_OBJECT

public:
    explicit OutsideClose(CClipmillDlg& dlg);

    void request();

private:
    void step();
    void stepLater();

    CClipmillDlg& m_dlg;
    bool m_requested = false;
    int m_stepsLeft = 0;
};
