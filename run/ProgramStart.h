// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// Starting a program, as the run starts its engine: a seam of its own, so tests script it.
class ProgramStart
{
public:
    virtual ~ProgramStart() = default;

    // Starts a program detached, with no arguments; false when it cannot be started.
    // processId is the started process's id, 0 when it is not known.
    virtual bool startDetached(const QString& program, qint64* processId) = 0;
};
