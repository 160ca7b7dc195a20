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
