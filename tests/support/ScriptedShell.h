// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Shell.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <functional>

// A Shell whose answers a test scripts and whose questions it records.
class ScriptedShell : public Shell
{
public:
    struct Box {
        QString text;
        QString caption;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };

    explicit ScriptedShell(const QString& programFolder);

    // What the test sets up.
    QString programFile;                           // programFolder + "reelpress"
    QList<QMessageBox::StandardButton> boxAnswers; // taken in order; Ok / No when empty
    QList<QStringList> fileChoices;                // taken in order; cancelled when empty
    QList<QString> folderChoices;                  // taken in order; cancelled when empty
    std::function<int(QDialog&)> onDialog;         // runs a nested modal dialog; Rejected if unset
    // Starts the engine, setting its process id where known; a real start if unset.
    std::function<bool(const QString&, qint64*)> onStart;
    quint32 ticks = 0;

    // What the window asked.
    QList<Box> boxes;
    QList<QStringList> fileFilters;
    QStringList fileFolders; // where each file chooser started
    QStringList folderTitles;
    QList<QUrl> openedUrls;
    QStringList startedPrograms;

    QString programFilePath() override;
    QMessageBox::StandardButton messageBox(QWidget* owner, const QString& text,
                                           const QString& caption, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons) override;
    QStringList openFileNames(QWidget* owner, const QString& filter,
                              const QString& folder) override;
    QString chooseFolder(QWidget* owner, const QString& title) override;
    int execDialog(QDialog& dialog) override;
    void openUrl(const QUrl& url) override;
    bool startDetached(const QString& program, qint64* processId) override;
    quint32 tickCount() override;
};
