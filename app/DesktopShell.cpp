// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopShell.h"

#include "app/DesktopNotifier.h"

#include <QProgressBar>
#include <QWidget>

namespace
{

// The box that ends every batch, complete or with failed files.
const QString kCompletionCaption = QStringLiteral("Conversion Completed");

} // namespace

// Keeps references to the inner shell and the notifier without owning them, so both must outlive
// this object.
DesktopShell::DesktopShell(Shell& inner, DesktopNotifier& notifier)
    : m_inner(inner), m_notifier(notifier)
{
}

void DesktopShell::followProgress(const QProgressBar& bar)
{
    // The connection ends with the bar or the notifier, not with this shell, which the lambda also
    // uses; the shell must therefore outlive one of them. The range is read at each signal, so a
    // new batch length counts from the next change of value.
    QObject::connect(&bar, &QProgressBar::valueChanged, &m_notifier, [this, &bar](int value) {
        m_notifier.showProgress(value, bar.minimum(), bar.maximum());
    });
}

QString DesktopShell::programFilePath()
{
    return m_inner.programFilePath();
}

QMessageBox::StandardButton DesktopShell::messageBox(QWidget* owner, const QString& text,
                                                     const QString& caption,
                                                     QMessageBox::Icon icon,
                                                     QMessageBox::StandardButtons buttons)
{
    // The caption is the only sign that a batch has ended, so it must match the constant exactly.
    // The notifier is told before the box opens, since the box holds up this call until it is
    // answered and can take the activation from its owner. A null owner counts as inactive.
    if (caption == kCompletionCaption)
        m_notifier.batchEnded(caption, text, owner && owner->isActiveWindow());
    return m_inner.messageBox(owner, text, caption, icon, buttons);
}

QStringList DesktopShell::openFileNames(QWidget* owner, const QString& filter,
                                        const QString& folder)
{
    return m_inner.openFileNames(owner, filter, folder);
}

QString DesktopShell::chooseFolder(QWidget* owner, const QString& title)
{
    return m_inner.chooseFolder(owner, title);
}

int DesktopShell::execDialog(QDialog& dialog)
{
    return m_inner.execDialog(dialog);
}

void DesktopShell::openUrl(const QUrl& url)
{
    m_inner.openUrl(url);
}

bool DesktopShell::startDetached(const QString& program, qint64* processId)
{
    return m_inner.startDetached(program, processId);
}

quint32 DesktopShell::tickCount()
{
    return m_inner.tickCount();
}
