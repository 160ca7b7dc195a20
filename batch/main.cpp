// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchOptions.h"
#include "batch/BatchSession.h"
#include "batch/ProfileListing.h"
#include "batch/ReaderWorker.h"
#include "batch/StopSignals.h"
#include "contract/NativeName.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Before anything else, so that every thread and encoder process inherits the block.
    StopSignals::block();
    // While the program has one thread, its reader is forked: the media libraries, loaded
    // with the program, then serve the whole run.
    const int reader = ReaderWorker::start();
    // As the bytes they are: a file name need not be UTF-8.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << NativeName::toText(argv[i]);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("reelpress-batch"));

    const ParsedArguments parsed = parseBatchArguments(arguments);
    const auto usageError = [](const QString& error) {
        std::fprintf(stderr, "reelpress-batch: %s\nTry reelpress-batch --help.\n",
                     NativeName::shown(error).toUtf8().constData());
        return BatchSession::kExitUsage;
    };
    if (!parsed.error.isEmpty())
        return usageError(parsed.error);
    if (parsed.options.help) {
        std::fputs(batchUsage().toLocal8Bit().constData(), stdout);
        return BatchSession::kExitConverted;
    }
    if (parsed.options.version) {
        std::fputs(batchVersion().toLocal8Bit().constData(), stdout);
        return BatchSession::kExitConverted;
    }
    if (parsed.options.listProfiles) {
        std::fputs(profileListing().toLocal8Bit().constData(), stdout);
        return BatchSession::kExitConverted;
    }
    const ResolvedProfile profile = resolveProfile(parsed.options.profile);
    if (!profile.error.isEmpty())
        return usageError(profile.error);

    BatchSession session(parsed.options, profile.settings, reader);
    if (const std::optional<int> status = session.begin())
        return *status;
    return app.exec();
}
