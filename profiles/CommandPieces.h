// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstddef>

// Pieces shared by the command builders. Every non-empty piece begins with its own blank.

// A path as one argument: in double quotes, escaped only where the engine's split needs it.
QByteArray quotedPath(const QString& path);

// The quoted encoder, " -y -i " and the quoted source.
QByteArray commandHead(const QString& encoderPath, const QString& sourcePath);

// " -ac <channels + 1>": index 0 is mono, 1 stereo.
QByteArray channelsOption(int channels);

// " -b <b>k -bt <bt>k"
QByteArray rateOption(qint64 bitrate, qint64 tolerance);

// The piece of the table whose index is given; empty for an index the table does not have.
template <size_t N> QByteArray pieceAt(const char* const (&pieces)[N], int index)
{
    return index >= 0 && size_t(index) < N ? QByteArray(pieces[index]) : QByteArray();
}
