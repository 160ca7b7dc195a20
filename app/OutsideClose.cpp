// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OutsideClose.h"

#include "app/ClipmillDlg.h"

#include <QApplication>
#include <QDialog>

namespace
{

// Each step cancels one box; a box that cannot be cancelled must not keep the loop going.
constexpr int kMaxSteps = 64;

} // namespace

OutsideClose::OutsideClose(CClipmillDlg& dlg) : QObject(&dlg), m_dlg(dlg) {}

void OutsideClose::request()
{
    if (m_requested)
        return;
    m_requested = true;
    m_stepsLeft = kMaxSteps;
    step();
}

void OutsideClose::stepLater()
{
    if (--m_stepsLeft > 0)
        QMetaObject::invokeMethod(this, &OutsideClose::step, Qt::QueuedConnection);
}

void OutsideClose::step()
{
    if (!m_dlg.isVisible())
        return;
    // The code that opened a box goes on once the box's own loop has ended; the window
    // closes only after that, from its own loop.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != &m_dlg) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
        stepLater();
        return;
    }
    if (m_dlg.run().activity() == WindowRun::Activity::Converting) {
        connect(&m_dlg.run(), &WindowRun::stopFinished, this, &OutsideClose::stepLater,
                Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
        if (!m_dlg.run().stopPending())
            m_dlg.OnConvert(); // Stop
        return;
    }
    m_dlg.OnClose();
}
