// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ProbeCommand.h"

#include "contract/CommandLine.h"
#include "contract/NativeName.h"

// Builds a probe's command line and its bitmap path; names are turned into bytes before they are
// quoted, so the quoting sees the bytes the command carries.
QByteArray probeCommand(const QString& encoderPath, const QString& sourcePath,
                        const QString& bitmapPath)
{
    using CommandLine::quoteArgument;
    using NativeName::toBytes;
    return quoteArgument(toBytes(encoderPath)) + " -i " + quoteArgument(toBytes(sourcePath)) +
           " \t-y -f image2 -t 0.001 " + quoteArgument(toBytes(bitmapPath));
}

QString probeBitmapPath(const QString& folder, int probeNumber)
{
    // Joined as is: "/tmp/p/" and 3 give "/tmp/p/3.bmp".
    return folder + QString::asprintf("%d.bmp", probeNumber);
}
