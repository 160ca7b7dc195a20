// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/CommandPieces.h"

#include "contract/CommandLine.h"
#include "contract/NativeName.h"

QByteArray quotedPath(const QString& path)
{
    return CommandLine::quoteArgument(NativeName::toBytes(path));
}

QByteArray commandHead(const QString& encoderPath, const QString& sourcePath)
{
    return quotedPath(encoderPath) + " -y -i " + quotedPath(sourcePath);
}

// Channels count from zero: 0 gives " -ac 1" and 1 gives " -ac 2". Widening first keeps the
// addition from overflowing an int.
QByteArray channelsOption(int channels)
{
    return " -ac " + QByteArray::number(qint64(channels) + 1);
}

// For example, 1200 and 240 give " -b 1200k -bt 240k"; the leading space lets it follow other
// pieces directly.
QByteArray rateOption(qint64 bitrate, qint64 tolerance)
{
    return " -b " + QByteArray::number(bitrate) + "k -bt " + QByteArray::number(tolerance) + 'k';
}
