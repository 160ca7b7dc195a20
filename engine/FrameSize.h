// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <optional>

// A picture size in pixels.
struct FrameSize {
    int width = 0;
    int height = 0;
    bool operator==(const FrameSize& o) const { return width == o.width && height == o.height; }
};

// "320x240" as the encoder's "-s" option writes it; nothing for any other text.
std::optional<FrameSize> parseFrameSize(const QByteArray& text);
QByteArray formatFrameSize(const FrameSize& size);
