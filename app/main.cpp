// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillApp.h"
#include "app/PlatformStartGuard.h"
#include "app/StartArguments.h"
#include "app/WindowSystem.h"
#include "contract/NativeName.h"

#include <QStringList>

#include <cstdio>
#include <memory>

// Starts the windowed program, or ends early with a text and an exit status. Help, version and
// refused arguments are answered before any Qt application object exists, so they work without a
// display. The display check comes next, then the platform choice, which has to be in the
// environment before the application object is built because Qt reads it there.
int main(int argc, char** argv)
{
    const StartRequest request = StartArguments::parse(StartArguments::fromArgv(argc, argv));
    switch (request.action) {
    case StartRequest::Action::Help:
        std::fputs(StartArguments::helpText().toLocal8Bit().constData(), stdout);
        return 0;
    case StartRequest::Action::Version:
        std::fputs(StartArguments::versionText().toLocal8Bit().constData(), stdout);
        return 0;
    case StartRequest::Action::Refuse:
        std::fprintf(stderr, "reelpress: %s\n",
                     NativeName::shown(request.refusal).toUtf8().constData());
        return request.exitStatus;
    case StartRequest::Action::Run:
        break;
    }
    if (const QString missing = WindowSystem::missingDisplay(WindowSystem::current());
        !missing.isEmpty()) {
        std::fprintf(stderr, "reelpress: %s\n", missing.toLocal8Bit().constData());
        return PlatformStartGuard::kExitStatus;
    }
    if (const QByteArray platform = WindowSystem::defaultPlatform(WindowSystem::current());
        !platform.isEmpty())
        qputenv("QT_QPA_PLATFORM", platform);

    // The arguments are read above; Qt gets none of them to interpret as its own options.
    int qtArgc = 1;
    // Declared outside the block to outlive the guard, and after qtArgc so that it is destroyed
    // before it.
    std::unique_ptr<CClipmillApp> app;
    {
        // The guard covers the construction only; it is gone before InitInstance() runs.
        PlatformStartGuard guard;
        app = std::make_unique<CClipmillApp>(qtArgc, argv);
    }
    return app->InitInstance(request.files);
}
