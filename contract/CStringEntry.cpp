// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/CStringEntry.h"

QByteArray CStringEntry::Encode(const QByteArray& text) const
{
    QByteArray out;
    out.reserve(text.size() * 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The sum wraps at 256, so v / 26 is at most 9 and the first letter lies in A to J. A byte
        // of 97 at position 0 gives 97 + 75 = 172 = 6 * 26 + 16, written "GQ".
        const unsigned v = (static_cast<unsigned char>(text.at(i)) + kKey[i % 4]) % 256;
        out += static_cast<char>('A' + v / 26);
        out += static_cast<char>('A' + v % 26);
    }
    return out;
}

// *text is written only on success.
bool CStringEntry::Decode(const QByteArray& encoded, QByteArray* text)
{
    if (encoded.size() % 2 != 0)
        return false;
    QByteArray out;
    out.reserve(encoded.size() / 2);
    for (qsizetype i = 0; i < encoded.size(); i += 2) {
        const int hi = encoded.at(i) - 'A';
        const int lo = encoded.at(i + 1) - 'A';
        if (hi < 0 || hi > 9 || lo < 0 || lo > 25)
            return false;
        const int v = hi * 26 + lo;
        // "JZ" passes the letter check but gives 259, more than a byte holds.
        if (v > 255)
            return false;
        // Adding 256 keeps the difference from going negative: 10 at position 0 gives 10 - 75 +
        // 256 = 191.
        out += static_cast<char>((v - kKey[(i / 2) % 4] + 256) % 256);
    }
    *text = out;
    return true;
}
