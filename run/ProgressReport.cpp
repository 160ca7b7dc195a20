// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ProgressReport.h"

#include "sources/FormatSeconds.h"

#include <algorithm>

namespace
{

// The largest float that an int holds: a longer remaining time reads as this.
constexpr float kLargestIntFloat = 2147483520.0f;

} // namespace

std::optional<ProgressReport> progressReport(const BatchProgress& progress)
{
    if (progress.jobDuration <= 0)
        return std::nullopt;
    const qint64 percent = qint64(progress.jobPosition) * 100 / progress.jobDuration;
    if (percent < 0)
        return std::nullopt;

    // The engine's numbers are not trusted to stay in range: a position past the job's end
    // reads as its end, and the batch's position never passes the batch's length.
    ProgressReport report;
    report.percent = int(std::min<qint64>(percent, 100));
    const qint64 jobPosition = std::min(progress.jobPosition, progress.jobDuration);
    report.position = int(std::clamp<qint64>(qint64(progress.doneSeconds) + jobPosition, 0,
                                             std::max(progress.totalSeconds, 0)));
    // Unsigned difference: the tick counter's wrap-around does no harm.
    const quint32 elapsed = (progress.nowTick - progress.startTick) / 1000;
    if (report.position > 0) {
        const float remaining = float(progress.totalSeconds - report.position) * float(elapsed) /
                                float(report.position);
        report.timeText = FormatSeconds(int(elapsed)) + QStringLiteral(" elapsed   ") +
                          FormatSeconds(int(std::clamp(remaining, 0.0f, kLargestIntFloat))) +
                          QStringLiteral(" remaining");
    }
    return report;
}
