// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Shell.h"

#include <QElapsedTimer>

// The real seam: Qt's boxes and choosers, the desktop services and QProcess. A folder or web
// page that nothing on the system can open is named in a box instead.
class QtShell final : public Shell
{
public:
    QtShell();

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
    QElapsedTimer m_clock;
};
