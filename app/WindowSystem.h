// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Whether the window can be tried at all, asked before Qt is, because Qt ends the process
// with an abort when its platform plugin finds no display.
namespace WindowSystem
{

// The environment that decides it: QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY.
struct Environment {
    QString platform;
    QString display;
    QString waylandDisplay;
};

Environment current();

// Empty when some platform Qt would try has what it needs; else why no window can open, in
// one line. Platforms that need no display server (offscreen, vnc, eglfs...) always may.
QString missingDisplay(const Environment& environment);

// The platform to ask Qt for where the user named none: Wayland on a Wayland desktop
// without X, which Qt would otherwise not try; empty: Qt's own choice.
QByteArray defaultPlatform(const Environment& environment);

} // namespace WindowSystem
