// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What one progress report of the engine shows: the row's percentage, the bar's position
// and, once the batch has made headway, the elapsed/remaining text.
struct ProgressReport {
    int percent = 0;
    int position = 0;
    std::optional<QString> timeText; // empty: the time text keeps its value
};

struct BatchProgress {
    int jobPosition = 0;   // seconds of the current job converted so far
    int jobDuration = 0;   // length of the current job
    int doneSeconds = 0;   // lengths of the finished jobs
    int totalSeconds = 0;  // length of the whole batch
    quint32 startTick = 0; // millisecond tick of the batch start
    quint32 nowTick = 0;
};

// Nothing for a report that shows nothing: a negative percentage, or a job without length.
// Whatever the engine reports, the percentage stays within 0..100, the position within the
// batch and the remaining time at zero or above.
std::optional<ProgressReport> progressReport(const BatchProgress& progress);
