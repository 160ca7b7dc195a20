#include "app/QtShell.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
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

void QtShell::openUrl(const QUrl& url)
{
    if (QDesktopServices::openUrl(url))
        return;
    // Nothing here opens it (a system without a desktop opener): say where it is instead.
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

bool QtShell::startDetached(const QString& program, qint64* processId)
{
    return QProcess::startDetached(program, {}, QString(), processId);
}

quint32 QtShell::tickCount()
{
    return static_cast<quint32>(m_clock.elapsed());
}
