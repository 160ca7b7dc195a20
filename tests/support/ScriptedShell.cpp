// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ScriptedShell.h"

#include <QDialog>
#include <QProcess>

// Answers the window's questions from what a test has set up and records each question as it
// comes. Boxes, file choosers and folder choosers log the call, then take the next answer from the
// front of their list, so a test must queue answers in the order the window will ask. Dialogs and
// program starts go to a callback instead. The folder is joined to the program's name as it stands
// and so must end with a slash.
ScriptedShell::ScriptedShell(const QString& programFolder)
    : programFile(programFolder + QStringLiteral("reelpress"))
{
}

QString ScriptedShell::programFilePath()
{
    return programFile;
}

QMessageBox::StandardButton ScriptedShell::messageBox(QWidget*, const QString& text,
                                                      const QString& caption,
                                                      QMessageBox::Icon icon,
                                                      QMessageBox::StandardButtons buttons)
{
    boxes.append({text, caption, icon, buttons});
    if (!boxAnswers.isEmpty())
        return boxAnswers.takeFirst();
    // A box that offers Ok gets Ok; one with only Yes and No gets No.
    return buttons.testFlag(QMessageBox::Ok) ? QMessageBox::Ok : QMessageBox::No;
}

QStringList ScriptedShell::openFileNames(QWidget*, const QString& filter, const QString& folder)
{
    fileFilters.append({filter});
    fileFolders.append(folder);
    return fileChoices.isEmpty() ? QStringList() : fileChoices.takeFirst();
}

QString ScriptedShell::chooseFolder(QWidget*, const QString& title)
{
    folderTitles.append(title);
    return folderChoices.isEmpty() ? QString() : folderChoices.takeFirst();
}

int ScriptedShell::execDialog(QDialog& dialog)
{
    return onDialog ? onDialog(dialog) : int(QDialog::Rejected);
}

void ScriptedShell::openUrl(const QUrl& url)
{
    openedUrls.append(url);
}

bool ScriptedShell::startDetached(const QString& program, qint64* processId)
{
    startedPrograms.append(program);
    *processId = 0;
    return onStart ? onStart(program, processId)
                   : QProcess::startDetached(program, {}, QString(), processId);
}

quint32 ScriptedShell::tickCount()
{
    return ticks;
}
