// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QVariantMap>

namespace
{

// Sends a batch's progress and its end to the desktop over D-Bus without waiting for replies.
// Progress goes out as a signal, and only when the whole percent differs from the one last sent,
// which m_shownPercent holds. The end of a batch first hides the progress, then, if the window is
// inactive, asks the notification service for its capabilities and sends the notification once
// that answer arrives.
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kLauncherEntry = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString kLauncherEntryPath = QStringLiteral("/org/example/reelpress/LauncherEntry");

} // namespace

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, const QString& desktopId)
    : m_bus(bus), m_desktopId(desktopId)
{
}

QDBusConnection DesktopNotifier::sessionBus()
{
    // Without an address, libdbus would launch a bus of its own for an X display.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The socket in the runtime folder counts as a bus even without an address. With neither, the
    // connection returned is an unopened one, so isConnected() is false and the sending methods
    // return early.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") &&
        (runtime.isEmpty() || !QFileInfo(runtime + QStringLiteral("/bus")).exists()))
        return QDBusConnection(QStringLiteral("reelpress-no-bus"));
    return QDBusConnection::sessionBus();
}

void DesktopNotifier::showProgress(int value, int minimum, int maximum)
{
    // Also catches an empty range, which keeps the division below from dividing by zero. The
    // hiding signal goes out only if progress was shown, so repeated resets stay silent.
    if (value <= minimum || maximum <= minimum) {
        if (m_shownPercent >= 0)
            sendProgress(0.0, false);
        m_shownPercent = -1;
        return;
    }
    // In a range of 0 to 400, 90 gives 0.225 and 91 gives 0.2275; both are 22 percent, so the
    // second sends nothing. A value of 1 gives 0 percent, which still differs from -1 and makes
    // the progress appear.
    const double progress = double(value - minimum) / double(maximum - minimum);
    // Whole percents: a long batch changes its bar every second, the dock needs less.
    const int percent = int(progress * 100.0);
    if (percent == m_shownPercent)
        return;
    m_shownPercent = percent;
    sendProgress(progress, true);
}

void DesktopNotifier::batchEnded(const QString& caption, const QString& text, bool windowActive)
{
    // The empty range hides the progress, and does so before the return below, so it also happens
    // for an active window.
    showProgress(0, 0, 0);
    if (windowActive || !m_bus.isConnected())
        return;
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // A server that reads markup would take a folder's "&" or "<" for it.
    const QDBusMessage ask = QDBusMessage::createMethodCall(kNotifications, kNotificationsPath,
                                                            kNotifications,
                                                            QStringLiteral("GetCapabilities"));
    // The watcher is a child of the notifier and the notifier is the connection's context, so a
    // reply that comes after its destruction runs nothing.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, caption, body](QDBusPendingCallWatcher* call) {
                // Deleted later because the watcher is still emitting its signal here.
                call->deleteLater();
                const QDBusPendingReply<QStringList> capabilities = *call;
                if (capabilities.isError())
                    return; // no notification service
                notify(caption, body,
                       capabilities.value().contains(QStringLiteral("body-markup")));
            });
}

void DesktopNotifier::sendProgress(double progress, bool visible)
{
    if (!m_bus.isConnected())
        return;
    QDBusMessage update =
        QDBusMessage::createSignal(kLauncherEntryPath, kLauncherEntry, QStringLiteral("Update"));
    update << QStringLiteral("application://%1.desktop").arg(m_desktopId)
           << QVariantMap{{QStringLiteral("progress"), progress},
                          {QStringLiteral("progress-visible"), visible}};
    m_bus.send(update);
}

void DesktopNotifier::notify(const QString& summary, const QString& body, bool markup)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kNotifications, kNotificationsPath,
                                                       kNotifications, QStringLiteral("Notify"));
    // The service expects these arguments in this order and with these D-Bus types, hence the
    // explicit uint and int. Id 0 replaces no earlier notification, and -1 leaves the display time
    // to the server.
    call << QStringLiteral("Reelpress") << uint(0) << m_desktopId << summary
         << (markup ? body.toHtmlEscaped() : body) << QStringList()
         << QVariantMap{{QStringLiteral("desktop-entry"), m_desktopId}} << int(-1);
    m_bus.asyncCall(call);
}
