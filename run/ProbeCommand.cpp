// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ProbeCommand.h"

#include "contract/CommandLine.h"

QByteArray probeCommand(const QString& encoderPath, const QString& sourcePath,
                        const QString& bitmapPath)
{
    using CommandLine::quoteArgument;
    return quoteArgument(encoderPath.toUtf8()) + " -i " + quoteArgument(sourcePath.toUtf8()) +
           " \t-y -f image2 -t 0.001 " + quoteArgument(bitmapPath.toUtf8());
}

QString probeBitmapPath(const QString& folder, int probeNumber)
{
    return folder + QString::asprintf("%d.bmp", probeNumber);
}
