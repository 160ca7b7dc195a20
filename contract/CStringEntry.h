// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <array>

// Encodes the command text of the hand-off file: each byte plus a key byte, written as
// two capital letters. The engine decodes it with the same key.
class CStringEntry
{
public:
    static constexpr std::array<unsigned char, 4> kKey{0x4B, 0x6F, 0x64, 0x78};

    virtual ~CStringEntry() = default;

    QByteArray Encode(const QByteArray& text) const;
    // The reverse of Encode; false for text that Encode cannot have produced.
    static bool Decode(const QByteArray& encoded, QByteArray* text);
};
