// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Tells the desktop what a batch does, over the session bus: its progress on the task bar
// or dock (the launcher-entry signal that Plasma and GNOME's docks read), and, when a batch
// ends while the user looks elsewhere, what the completion box says as a notification.
// Without a session bus, or with nobody listening, nothing changes and nothing is said.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    // desktopId: the menu entry's name without ".desktop", which the dock matches.
    DesktopNotifier(const QDBusConnection& bus, const QString& desktopId);

    // The user's session bus where there is one; never starts one.
    static QDBusConnection sessionBus();

    // The batch's position as the progress bar shows it; at the minimum, nothing is shown.
    void showProgress(int value, int minimum, int maximum);
    // The batch ended with this box; windowActive: whether its window is the active one.
    void batchEnded(const QString& caption, const QString& text, bool windowActive);

private:
    void sendProgress(double progress, bool visible);
    void notify(const QString& summary, const QString& body, bool markup);

    QDBusConnection m_bus;
    QString m_desktopId;
    int m_shownPercent = -1; // -1: no progress shown
};
