// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The millisecond clock a batch's elapsed time is read from.
class TickClock
{
public:
    virtual ~TickClock() = default;

    // A monotonic millisecond tick count; only differences between two reads matter.
    virtual quint32 tickCount() = 0;
};
