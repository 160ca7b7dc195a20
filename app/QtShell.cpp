// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/QtShell.h"

#include "app/OpenerRun.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

QtShell::QtShell()
{
    m_clock.start();
}

QString QtShell::programFilePath()
{
    return QCoreApplication::applicationFilePath();
}

QMessageBox::StandardButton QtShell::messageBox(QWidget* owner, const QString& text,
                                                const QString& caption, QMessageBox::Icon icon,
                                                QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, caption, text, buttons, owner);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QStringList QtShell::openFileNames(QWidget* owner, const QString& filter, const QString& folder)
{
    return QFileDialog::getOpenFileNames(owner, QString(), folder, filter);
}

QString QtShell::chooseFolder(QWidget* owner, const QString& title)
{
    return QFileDialog::getExistingDirectory(owner, title);
}

int QtShell::execDialog(QDialog& dialog)
{
    return dialog.exec();
}

namespace
{

// Where nothing opens the place (no opener, or one that failed): say where it is instead.
void tellUnopened(const QUrl& url)
{
    const QString text =
        url.isLocalFile()
            ? QStringLiteral("Reelpress cannot open the folder on this system. It is:\r\n\r\n") +
                  QDir::toNativeSeparators(url.toLocalFile())
            : QStringLiteral("Reelpress cannot open the web page on this system. Its address "
                             "is:\r\n\r\n") +
                  url.toString();
    QMessageBox box(QMessageBox::Information, QStringLiteral("Warning"), text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    box.exec();
}

} // namespace

// The desktop's opener, judged by how it ends: xdg-open that finds no method, or whose
// program fails, only says so on its error output and in its exit status.
void QtShell::openUrl(const QUrl& url)
{
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    OpenerRun* run =
        opener.isEmpty()
            ? nullptr
            : OpenerRun::start(opener, url.isLocalFile() ? url.toLocalFile()
                                                         : url.toString(QUrl::FullyEncoded));
    if (!run) {
        tellUnopened(url);
        return;
    }
    QObject::connect(run, &OpenerRun::failed, qApp, [url] { tellUnopened(url); });
}

bool QtShell::startDetached(const QString& program, qint64* processId)
{
    return QProcess::startDetached(program, {}, QString(), processId);
}

quint32 QtShell::tickCount()
{
    return static_cast<quint32>(m_clock.elapsed());
}
