// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <string>

// A stream fed to a reader in pieces as the input cuts it: each byte of cuts is the length of
// the next piece, the rest comes in one last piece. Returns what the pieces gave, joined.
template <typename Feed>
auto fedInPieces(const QByteArray& stream, const std::string& cuts, Feed feed)
{
    decltype(feed(stream)) gathered;
    qsizetype at = 0;
    for (char cut : cuts) {
        const qsizetype length =
            qMin<qsizetype>(static_cast<unsigned char>(cut), stream.size() - at);
        gathered += feed(stream.mid(at, length));
        at += length;
    }
    gathered += feed(stream.mid(at));
    return gathered;
}
