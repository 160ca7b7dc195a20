// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "run/ProgramStart.h"
#include "run/TickClock.h"

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialog;
class QUrl;
class QWidget;

// Everything modal or outside the window goes through this seam: message boxes, the
// file and folder choosers, running a nested dialog, opening folders and web pages,
// starting the engine, the program's own path and the millisecond clock. Tests script it.
// The engine's start and the clock are the services the window's run is given.
class Shell : public ProgramStart, public TickClock
{
public:
    // Full path of the running program file.
    virtual QString programFilePath() = 0;

    virtual QMessageBox::StandardButton messageBox(QWidget* owner, const QString& text,
                                                   const QString& caption, QMessageBox::Icon icon,
                                                   QMessageBox::StandardButtons buttons) = 0;

    // Full paths in a stable order; empty when the chooser is cancelled. The chooser starts
    // in folder.
    virtual QStringList openFileNames(QWidget* owner, const QString& filter,
                                      const QString& folder) = 0;
    // The chosen folder; empty when the chooser is cancelled.
    virtual QString chooseFolder(QWidget* owner, const QString& title) = 0;

    // Runs a modal dialog; QDialog::Accepted or QDialog::Rejected.
    virtual int execDialog(QDialog& dialog) = 0;

    virtual void openUrl(const QUrl& url) = 0;
};
