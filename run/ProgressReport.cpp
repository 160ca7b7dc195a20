#include "run/ProgressReport.h"

#include "sources/FormatSeconds.h"

#include <algorithm>

std::optional<ProgressReport> progressReport(const BatchProgress& progress)
{
    if (progress.jobDuration <= 0)
        return std::nullopt;
    const qint64 percent = qint64(progress.jobPosition) * 100 / progress.jobDuration;
    if (percent < 0)
        return std::nullopt;

    ProgressReport report;
    report.percent = int(percent);
    report.position = progress.doneSeconds + progress.jobPosition;
    // Unsigned difference: the tick counter's wrap-around does no harm.
    const quint32 elapsed = (progress.nowTick - progress.startTick) / 1000;
    if (report.position > 0) {
        const float remaining = float(progress.totalSeconds - report.position) * float(elapsed) /
                                float(report.position);
        report.timeText = FormatSeconds(int(elapsed)) + QStringLiteral(" elapsed   ") +
                          FormatSeconds(std::max(0, int(remaining))) + QStringLiteral(" remaining");
    }
    return report;
}
