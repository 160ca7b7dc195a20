// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/OutputClaim.h"
#include "run/ProgressReport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

// The sequencing of the window's engine runs, without widgets: the batch's totals and
// current job, the probe count, and what each report of the engine means. The window reads
// its controls, asks this model for the next step and shows the answer, as the progress
// report shows the Status cell.
class BatchRun
{
public:
    // What an engine report is for.
    enum class Report { Progress, Placed, ProbeEnd, JobEnd, Ignored };

    // How a job ended.
    struct JobEnd {
        int row = 0;
        bool failed = false;
        int doneSeconds = 0;     // the bar's position after the job
        std::optional<int> next; // the next row to convert; nothing when the batch is over
    };

    // A batch over rows whose jobs have these lengths in seconds.
    void beginBatch(const QList<int>& jobLengths, quint32 startTick);
    // The job of the current row starts; it is this long.
    void beginJob(int jobDuration);
    // A probe starts; its running number names its bitmap.
    int beginProbe();
    // The batch ended on Stop or came to its end.
    void endBatch();

    Report classify(int code) const;
    // The report of a position inside the running job; nothing outside a batch.
    std::optional<ProgressReport> progress(int jobPosition, quint32 nowTick);
    // The end of the running job, a negative value meaning failure.
    JobEnd endJob(int endValue, int rowCount);
    // What the window says at the end of a batch of rowCount rows: where the files were
    // saved, with the offer to open that folder; or, when no file was converted, only that.
    struct Completion {
        QString text;
        bool offersFolder = true;
    };
    Completion completion(int rowCount, const QString& outputFolder) const;

    // At the batch's start: what the names its outputs would take hold, the one file each
    // may replace.
    void seeOutputFolder(const QStringList& listedSources, const QString& outputFolder,
                         const QString& extension);
    // The output path of a job: the source's base name with the extension, never a file of
    // the batch (an earlier output of this batch or any listed source), a name another run
    // is writing, nor a name that took another file since the batch's start, so no output
    // overwrites another and no source is replaced. A file left by an earlier batch is.
    // Nothing when no name is free (OutputClaim::noFreeName).
    std::optional<QString> nameOutput(const QString& sourcePath, const QStringList& listedSources,
                                      const QString& outputFolder, const QString& extension);
    // The job's output took this name instead of the one it was given.
    void notePlaced(const QString& path);

    // The designed state of a batch, read by the window and its tests; it changes only
    // through the operations above.
    struct State {
        int m_nTotalSeconds = 0;
        int m_nDoneSeconds = 0;
        int m_nJobDuration = 0;
        int m_nJobPosition = 0;
        bool m_bConverting = false;
        int m_nCurrentJob = 0;
        quint32 m_dwStartTick = 0;
        int m_nProbeCount = 0;
        bool m_bProbing = false;
    };
    const State& state() const { return m_state; }

private:
    State m_state;
    QStringList m_outputKeys;                       // outputs named so far in the running batch
    QHash<QString, std::optional<SeenFile>> m_seen; // see seeOutputFolder
    int m_failedJobs = 0;
};
