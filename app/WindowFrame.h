// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QSize>

// The settings store the window's outer size, frame included. The window system knows its frame
// only after the window is shown, and it differs between window managers, so the window
// takes a fixed frame for that arithmetic: the same one when reading and when writing, so
// a stored size comes back unchanged.
namespace WindowFrame
{

// Borders of a fixed-size dialog with a caption: 5 px at the sides and bottom, and the
// 24 px caption above the top border.
inline constexpr QMargins kMargins{5, 29, 5, 5};

// The smallest outer size the window takes.
inline constexpr QSize kMinimumOuterSize{625, 435};

inline QSize clientSize(const QSize& outer)
{
    const QSize atLeast = outer.expandedTo(kMinimumOuterSize);
    return {atLeast.width() - kMargins.left() - kMargins.right(),
            atLeast.height() - kMargins.top() - kMargins.bottom()};
}

inline QSize outerSize(const QSize& client)
{
    return {client.width() + kMargins.left() + kMargins.right(),
            client.height() + kMargins.top() + kMargins.bottom()};
}

} // namespace WindowFrame
