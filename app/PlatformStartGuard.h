// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// While it lives, a fatal message from Qt (a platform plugin that cannot reach its display)
// ends the process with one line on standard error and exit status 1 instead of Qt's abort.
// The reason is Qt's last warning before it ("could not connect to display :9"), else the
// fatal message's first line. Only one guard may live at a time.
class PlatformStartGuard
{
public:
    static constexpr int kExitStatus = 1;

    PlatformStartGuard();
    ~PlatformStartGuard();
    PlatformStartGuard(const PlatformStartGuard&) = delete;
    PlatformStartGuard& operator=(const PlatformStartGuard&) = delete;

private:
    QtMessageHandler m_previous;
};
