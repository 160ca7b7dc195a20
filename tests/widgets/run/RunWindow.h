// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ClipmillDlg.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/TestSandbox.h"

#include <QStringList>

class QTreeView;

// The main window on a scripted seam whose engine launches start the fake engine, each
// with the next script of steps (see FakeEngine.cpp); a launch without a script starts an
// engine that ends at once, without a word.
class RunWindow
{
public:
    RunWindow(TestSandbox& sandbox, const QString& name);

    // Files picked with the Add button: pending rows of the data table, controls locked, the
    // probe chain started.
    void addFiles(const QStringList& paths);
    // A listed row, as a finished probe leaves it, with its trim.
    void listRow(const QString& path, int duration, int start, int end);
    // A click on the control with this ID, as the mouse gives it.
    void click(int id);
    // The visible file list and the hidden data table.
    QTreeView* files() const;
    QTreeView* data() const;
    QStringList statuses() const;
    QString status(int row) const;
    QString buttonText() const;
    bool enabled(int id) const;
    // One line per engine launch, in order (and "stopped" after a stop request obeyed).
    QStringList engineLog() const;
    // The output folder of the test, made on first use, without a trailing separator.
    QString outputFolder() const;

    ScriptedShell shell;
    CClipmillDlg dlg;
    QList<QStringList> scripts;

private:
    bool startFakeEngine(qint64* processId);

    QString m_logPath;
    QString m_outputFolder;
};
