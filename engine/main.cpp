// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EndSignals.h"
#include "engine/EngineSession.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    EndSignals::block();
    QCoreApplication app(argc, argv);
    EngineSession session;
    // A value from begin() ends the process at once with that exit code; without one the event
    // loop runs.
    if (const std::optional<int> exitCode = session.begin())
        return *exitCode;
    return app.exec();
}
