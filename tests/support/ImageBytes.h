// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EncoderImage.h"

#include <QByteArray>
#include <QRandomGenerator>

// Encoder images made up for a test: bytes of any value, and their stored (scrambled) form.

// The same bytes for the same size, so that a failure repeats.
inline QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(size);
    for (char& b : bytes)
        b = char(gen.bounded(256));
    return bytes;
}

inline QByteArray scrambled(QByteArray bytes)
{
    EncoderImage::scramble(reinterpret_cast<unsigned char*>(bytes.data()),
                           std::size_t(bytes.size()));
    return bytes;
}
