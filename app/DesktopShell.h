// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Shell.h"

class DesktopNotifier;
class QProgressBar;

// The seam as the window's user meets it, with the desktop told what the batch does: every
// request goes to the inner seam unchanged; the completion box is also told to the desktop
// (as a notification when its window is not the active one), and the progress bar's
// position reaches the task bar or dock.
class DesktopShell final : public Shell
{
public:
    DesktopShell(Shell& inner, DesktopNotifier& notifier);

    // Follows the batch's progress bar for as long as it lives.
    void followProgress(const QProgressBar& bar);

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

private:
    Shell& m_inner;
    DesktopNotifier& m_notifier;
};
