// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/Shell.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <cstdio>

// The seam of the bench drivers: the real engine start and clock, the file chooser and the
// folder picker answered with what the driver was given, and every box answered at once
// (the completion question with No) and remembered.
class BenchShell final : public Shell
{
public:
    explicit BenchShell(QString program, QStringList files = {}, QString folder = {})
        : m_program(std::move(program)), m_files(std::move(files)), m_folder(std::move(folder))
    {
        m_clock.start();
    }

    QStringList warnings;
    bool completed = false;

    QString programFilePath() override { return m_program; }
    QMessageBox::StandardButton messageBox(QWidget*, const QString& text, const QString& caption,
                                           QMessageBox::Icon, QMessageBox::StandardButtons) override
    {
        if (caption == QLatin1String("Conversion Completed")) {
            completed = true;
            return QMessageBox::No;
        }
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        warnings << text;
        return QMessageBox::Ok;
    }
    QStringList openFileNames(QWidget*, const QString&, const QString&) override { return m_files; }
    QString chooseFolder(QWidget*, const QString&) override { return m_folder; }
    int execDialog(QDialog&) override { return QDialog::Rejected; }
    void openUrl(const QUrl&) override {}
    bool startDetached(const QString& program, qint64* processId) override
    {
        return QProcess::startDetached(program, {}, QString(), processId);
    }
    quint32 tickCount() override { return quint32(m_clock.elapsed()); }

private:
    QString m_program;
    QStringList m_files;
    QString m_folder;
    QElapsedTimer m_clock;
};
