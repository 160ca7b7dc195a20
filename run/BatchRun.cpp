// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/BatchRun.h"

#include "contract/EngineProtocol.h"
#include "contract/OutputClaim.h"
#include "run/OutputNaming.h"

#include <algorithm>
#include <limits>

namespace
{

// Second counts come from the engine's reports; a sum of them stays a count that fits.
int saturatedSum(int a, int b)
{
    // The sum is taken in 64 bits, so it cannot overflow before it is bounded: INT_MAX plus 1
    // stays INT_MAX, and 5 plus -8 gives 0.
    return int(qBound(qint64(0), qint64(a) + b, qint64(std::numeric_limits<int>::max())));
}

} // namespace

// Resets the totals, the row counter, the named outputs and the failure count. The probe count and
// the files noted by seeOutputFolder are left alone, so that call may come before or after this
// one, as long as it precedes the first nameOutput.
void BatchRun::beginBatch(const QList<int>& jobLengths, quint32 startTick)
{
    m_state.m_nTotalSeconds = 0;
    // The bound applies at each step, so a negative length cannot pull the running total below
    // zero: {-5, 10} gives 0, then 10.
    for (int length : jobLengths)
        m_state.m_nTotalSeconds = saturatedSum(m_state.m_nTotalSeconds, length);
    m_state.m_nDoneSeconds = 0;
    m_state.m_bConverting = true;
    m_state.m_nCurrentJob = 0;
    m_state.m_dwStartTick = startTick;
    m_outputKeys.clear();
    m_failedJobs = 0;
}

// Must come before the job's first progress(), which caps positions at this length; endJob later
// adds the same length to the done seconds. Clearing the probe flag makes the next ENGINE_DONE a
// job's end.
void BatchRun::beginJob(int jobDuration)
{
    m_state.m_nJobDuration = jobDuration;
    m_state.m_bProbing = false;
}

// The count is raised before it is returned, so the first probe gets 1. No batch resets it, so a
// later probe does not get an earlier one's number.
int BatchRun::beginProbe()
{
    m_state.m_bProbing = true;
    return ++m_state.m_nProbeCount;
}

// From here progress() returns nothing. The failure count stays until the next beginBatch, so
// completion() may still be asked afterwards.
void BatchRun::endBatch()
{
    m_state.m_bConverting = false;
    m_seen.clear();
}

// The engine ends probes and jobs with the same code; only the probe flag tells them apart, so a
// report must be classified before the next beginJob or beginProbe changes it.
BatchRun::Report BatchRun::classify(int code) const
{
    using namespace EngineProtocol;
    if (code == ENGINE_PROGRESS)
        return Report::Progress;
    if (code == ENGINE_DONE)
        return m_state.m_bProbing ? Report::ProbeEnd : Report::JobEnd;
    if (code == ENGINE_PLACED && !m_state.m_bProbing)
        return Report::Placed;
    return Report::Ignored;
}

// Keeps the capped position in the state, then passes it on with the totals and ticks. In a job of
// 60 seconds, a reported 75 is kept as 60.
std::optional<ProgressReport> BatchRun::progress(int jobPosition, quint32 nowTick)
{
    if (!m_state.m_bConverting)
        return std::nullopt;
    // A position past the job's end is the job's end.
    m_state.m_nJobPosition = qMin(jobPosition, m_state.m_nJobDuration);
    BatchProgress progress;
    progress.jobPosition = m_state.m_nJobPosition;
    progress.jobDuration = m_state.m_nJobDuration;
    progress.doneSeconds = m_state.m_nDoneSeconds;
    progress.totalSeconds = m_state.m_nTotalSeconds;
    progress.startTick = m_state.m_dwStartTick;
    progress.nowTick = nowTick;
    return progressReport(progress);
}

BatchRun::JobEnd BatchRun::endJob(int endValue, int rowCount)
{
    JobEnd end;
    // Read before the counter moves on, so it names the job that has just ended.
    end.row = m_state.m_nCurrentJob;
    end.failed = endValue < 0;
    if (end.failed)
        ++m_failedJobs;
    // A failed job adds its whole length too, so the bar moves past it: 100 done and a job of 60
    // give 160 either way.
    m_state.m_nDoneSeconds = saturatedSum(m_state.m_nDoneSeconds, m_state.m_nJobDuration);
    end.doneSeconds = m_state.m_nDoneSeconds;
    m_state.m_nCurrentJob += 1;
    // With 3 rows, ending row 1 gives next = 2; ending row 2 leaves next empty, which tells the
    // caller that the batch is over.
    if (m_state.m_nCurrentJob < rowCount)
        end.next = m_state.m_nCurrentJob;
    return end;
}

BatchRun::Completion BatchRun::completion(int rowCount, const QString& outputFolder) const
{
    // Also covers a batch of no rows, since 0 >= 0. With 3 rows, 3 failures end here, while 1
    // failure gives "1 of 3 files" and the folder offer.
    if (m_failedJobs >= rowCount)
        return {QStringLiteral("No file has been converted."), false};
    const QString head =
        m_failedJobs == 0
            ? QStringLiteral("All files have been converted and saved to:")
            : QStringLiteral("%1 of %2 files failed to convert. The others have been saved to:")
                  .arg(m_failedJobs)
                  .arg(rowCount);
    return {head + QStringLiteral("\r\n\r\n") + outputFolder +
                QStringLiteral("\r\n\r\nOpen the folder now?"),
            true};
}

// Goes through the sources in list order and picks names much as nameOutput will, then records
// what stands at each path now. An empty record matters as well: a file that appears there later
// differs from it.
void BatchRun::seeOutputFolder(const QStringList& listedSources, const QString& outputFolder,
                               const QString& extension)
{
    m_seen.clear();
    QStringList taken;
    for (const QString& source : listedSources)
        taken << OutputNaming::fileKeys(source);
    const auto isTaken = [&taken](const QString& path) {
        const QStringList keys = OutputNaming::fileKeys(path);
        return std::any_of(keys.begin(), keys.end(),
                           [&taken](const QString& key) { return taken.contains(key); });
    };
    for (const QString& source : listedSources) {
        const std::optional<QString> path = OutputNaming::distinctOutputPath(
            outputFolder, OutputNaming::baseName(source), extension, isTaken);
        if (!path)
            continue;
        m_seen.insert(*path, SeenFile::at(*path));
        // Reserves the name, so a second source with the same base name is noted under another
        // path.
        taken << OutputNaming::fileKeys(*path);
    }
}

std::optional<QString> BatchRun::nameOutput(const QString& sourcePath,
                                            const QStringList& listedSources,
                                            const QString& outputFolder, const QString& extension)
{
    QStringList taken = m_outputKeys;
    for (const QString& source : listedSources)
        taken << OutputNaming::fileKeys(source);
    // A name another run is writing is taken as much as one of this batch, and so is a name
    // that took another file since the batch began.
    const auto isTaken = [this, &taken](const QString& path) {
        const QStringList keys = OutputNaming::fileKeys(path);
        const auto seen = m_seen.constFind(path);
        // Only a path noted at the batch's start is looked at again. A file that has vanished
        // since then leaves "now" empty and does not block the name.
        const std::optional<SeenFile> now =
            seen == m_seen.cend() ? std::nullopt : SeenFile::at(path);
        return OutputClaim::isHeld(path) || (now && now != *seen) ||
               std::any_of(keys.begin(), keys.end(),
                           [&taken](const QString& key) { return taken.contains(key); });
    };
    const std::optional<QString> path = OutputNaming::distinctOutputPath(
        outputFolder, OutputNaming::baseName(sourcePath), extension, isTaken);
    // Reserved as soon as it is given out, so a repeated call for the same source finds another
    // name.
    if (path)
        m_outputKeys << OutputNaming::fileKeys(*path);
    return path;
}

// The name first given to the job stays reserved as well, so later jobs avoid both.
void BatchRun::notePlaced(const QString& path)
{
    m_outputKeys << OutputNaming::fileKeys(path);
}
