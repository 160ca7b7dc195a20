// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The cells of a job's row in the source data table that the command builders read:
// whole seconds as decimal text, exactly as the table holds them.
struct JobRow {
    QString durationText;
    QString startText;
    QString endText;
};
