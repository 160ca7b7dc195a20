// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowSystem.h"

#include <QStringList>

namespace WindowSystem
{

// Judges from three environment variables whether Qt could open a window and which platform to
// name to it. current() takes a snapshot and the other two functions read nothing but that, so
// both answers depend on their argument alone.
Environment current()
{
    return {qEnvironmentVariable("QT_QPA_PLATFORM"), qEnvironmentVariable("DISPLAY"),
            qEnvironmentVariable("WAYLAND_DISPLAY")};
}

QString missingDisplay(const Environment& environment)
{
    const bool x11 = !environment.display.isEmpty();
    const bool wayland = !environment.waylandDisplay.isEmpty();
    // Unset, Qt picks by the session: either display server will do.
    QStringList platforms = environment.platform.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (platforms.isEmpty())
        platforms = {QStringLiteral("wayland"), QStringLiteral("xcb")};
    for (const QString& entry : platforms) {
        // Only the name before the first colon counts, since an entry may carry options after it.
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        if (name == QLatin1String("xcb")) {
            if (x11)
                return {};
        } else if (name.startsWith(QLatin1String("wayland"))) {
            if (wayland)
                return {};
        } else {
            return {};
        }
    }
    // Reached when each platform in the list lacks its display. With "wayland;xcb" and only
    // DISPLAY set, the loop passes over the first entry and returns empty at the second.
    return QStringLiteral("cannot open a window: no display (DISPLAY/WAYLAND_DISPLAY unset)");
}

QByteArray defaultPlatform(const Environment& environment)
{
    if (environment.platform.isEmpty() && environment.display.isEmpty() &&
        !environment.waylandDisplay.isEmpty())
        return QByteArrayLiteral("wayland");
    return {};
}

} // namespace WindowSystem
