// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/FileJob.h"
#include "contract/OutputClaim.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

// Where a batch stands, for its progress display.
struct BatchTotals {
    int files = 0;
    int ended = 0;
    int failed = 0;
    int measured = 0; // files whose probe told their length
    qint64 measuredSeconds = 0;
    qint64 endedSeconds = 0;    // lengths of the measured files that have ended
    qint64 runningPosition = 0; // seconds converted of the running files
    qint64 runningSeconds = 0;  // lengths of the running, measured files
    int unmeasured = 0;         // files that have neither ended nor told their length

    // The length of the whole batch, files not yet probed taken to be as long as the
    // average of those that were; 0 while none was.
    qint64 estimatedSeconds() const
    {
        return measured > 0 ? measuredSeconds + unmeasured * measuredSeconds / measured : 0;
    }
};

// Runs the files of a batch, a given number at a time, in their order; each file is probed,
// then converted (or its command printed). A run that converts probes one file ahead and
// checks behind: the given number is of files encoding (or copying) at once, each in its turn. A
// file to convert first claims its output's name; a name another run holds is named around as a
// name of this run would be ("clip (2).avi"). With resume, a file whose output is there is first
// only checked: a good output is kept (skipped), any other is made again. Stopping stops every
// running file and starts no more.
class ParallelRun : public QObject
{
    Q_OBJECT

public:
    ParallelRun(const JobContext& context, QStringList sources, QStringList outputs, int jobs,
                QObject* parent = nullptr);

    // Before start(): the file at index has failed already (it names nothing, for instance);
    // start() reports it first, and it is never run.
    void failBeforeStart(int index, const QString& reason);
    void start();
    void stop();

    int count() const { return int(m_sources.size()); }
    const QString& source(int index) const { return m_sources.at(index); }
    // The output's name, final once the file has started.
    const QString& output(int index) const { return m_outputs.at(index); }
    // The running files, in the order they started.
    const QList<int>& running() const { return m_running; }
    const FileJob* job(int index) const { return m_jobs.value(index); }
    // Nothing until the file has ended.
    const std::optional<FileResult>& result(int index) const { return m_results.at(index); }
    bool stopped() const { return m_stopped; }
    BatchTotals totals() const;

Q_SIGNALS:
    void progressed();
    void fileEnded(int index);
    // Once, when no file runs and none is left to start.
    void finished();

private:
    void startNext();
    // Turns to the files waiting for one, in the order they started.
    void giveTurns();
    void onTurnEnded(int index);
    // The next file to start, or -1.
    int takeNext();
    void onFileEnded(int index);
    void endIfIdle();
    std::unique_ptr<OutputClaim> claimOutput(int index, QString* why);

    const JobContext& m_context;
    JobContext m_checkContext;  // the check alone, for a resumed file's output
    QSet<int> m_resumeChecked;  // files whose output was, or is being, checked
    QSet<int> m_resumeChecking; // files whose output is being checked
    QList<int> m_again;         // files whose output failed that check, to convert first
    QStringList m_sources;
    QStringList m_outputs;
    int m_parallel;
    int m_ahead;         // files a run starts beyond those that hold their turn
    QSet<int> m_waiting; // files waiting for their turn
    QSet<int> m_inTurn;  // files holding their turn
    QSet<int> m_behind;  // files whose turn has ended: they are being checked
    int m_next = 0;
    bool m_stopped = false;
    bool m_over = false;
    QList<int> m_running;
    QHash<int, FileJob*> m_jobs;
    QList<std::optional<FileResult>> m_results;
    QSet<QString> m_names; // what the sources and the outputs of this run are known as
    QList<std::optional<SeenFile>> m_seen; // what each planned output's name held at the start
    std::vector<std::unique_ptr<OutputClaim>> m_placed; // the outputs placed, kept locked
    BatchTotals m_ended; // the part of the totals that ended files make
};
