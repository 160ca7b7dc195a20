// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tests/support/ScriptedShell.h"

#include <QHash>
#include <QObject>
#include <QSize>
#include <QStringList>
#include <memory>

class CClipmillDlg;
class TestSandbox;

// The real main window in this test process. Its program folder holds the real engine and
// encoder image of the build, so every run goes through kodex and ffmpeg; only what the
// window asks the user (chooser, boxes, Trim Video) is answered by the test.
class WindowSession : public QObject
{
    Q_OBJECT

public:
    // outerHeight: the "Height" written to option.ini before start-up (0: none written).
    explicit WindowSession(TestSandbox& sandbox, int outerHeight = 0);
    ~WindowSession() override;

    CClipmillDlg& dlg() { return *m_dlg; }
    ScriptedShell& shell() { return *m_shell; }

    // Presses Add with the chooser answering paths; true once every file is probed.
    bool add(const QStringList& paths, int boundMs);
    // A choice in one of the option lists (1042, 1006, 1038, 1041), as a user makes it.
    void choose(int listId, int index);
    // Replaces the text of an edit (1007, 1017, 1018) by typing, as a user does.
    void typeInto(int editId, const QString& text);
    // Selects row, presses Edit and types start and end into Trim Video, then OK.
    void trim(int row, int start, int end);
    // Picks the output folder with "..." and presses Convert; true once the batch ended.
    bool convert(const QString& outputFolder, int boundMs);
    // Presses Convert, which reads "&Stop" while a batch runs.
    void pressConvert();
    // Presses Add, Edit, Convert, ... by control ID.
    void click(int id);

    int rowCount() const;
    QString cell(int row, int column) const;
    // Every text the row's "Status" cell showed since the last convert, in order.
    QStringList statusHistory(int row) const { return m_statusHistory.value(row); }
    // The boxes asked with this caption since the session started.
    QList<ScriptedShell::Box> boxesCaptioned(const QString& caption) const;

private:
    void recordStatus(int firstRow, int lastRow);

    std::unique_ptr<ScriptedShell> m_shell;
    std::unique_ptr<CClipmillDlg> m_dlg;
    QHash<int, QStringList> m_statusHistory;
};
