// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/BatchOptions.h"
#include "batch/ParallelRun.h"
#include "batch/ProgressDisplay.h"
#include "batch/ReaderLink.h"
#include "batch/SourceFiles.h"
#include "batch/StopSignals.h"

#include <QObject>
#include <QSet>
#include <QTimer>
#include <memory>
#include <optional>

// One reelpress-batch run once its arguments are read: the batch's own encoder, the files
// and their outputs, the run with its display and its results, the signals that stop it,
// and the exit status.
// A running window is never disturbed: its work copy, hand-off file and engine are not used.
class BatchSession : public QObject
{
    Q_OBJECT

public:
    static constexpr int kExitConverted = 0;
    static constexpr int kExitSomeFailed = 1;
    static constexpr int kExitUsage = 2;
    // A run stopped by a signal (or a closed standard output, as SIGPIPE) ends with 128 plus
    // the signal's number.
    static constexpr int kExitSignalBase = 128;
    // How long stopped encoders may take to end before the program leaves anyway.
    static constexpr int kStopBoundMs = 5000;

    // reader: the program's end of its reader's socket (ReaderWorker::start()), or -1 when
    // none could be started.
    BatchSession(const BatchOptions& options, const ConversionSettings& settings, int reader,
                 QObject* parent = nullptr);
    ~BatchSession() override;

    // The exit status at once when there is nothing to run; otherwise the application's
    // event loop ends with it.
    std::optional<int> begin();

private:
    // Why a planned file fails before it starts (a printed line that a name would break, a
    // tree folder that cannot be made); empty when it can start.
    QString refusalBeforeStart(const PlannedFiles& planned, int index, const QString& outputFolder);
    int printSlurmScript(const QString& outputFolder, int files);
    void onFileEnded(int index);
    void onStopSignal(int signal);
    void writeOut(const QByteArray& bytes);
    void onFinished();
    int exitStatus() const;
    // Why a selection holds no file at all.
    QString nothingFoundReason(const SourceFiles& sources) const;
    void writeSummary();

    BatchOptions m_options;
    JobContext m_context;
    int m_nextPrinted = 0;
    QSet<QString> m_madeFolders; // tree folders made or found usable
    std::unique_ptr<ReaderLink> m_reader;
    StopSignals m_signals;
    int m_stopSignal = 0;
    bool m_outputClosed = false;
    QTimer m_stopBound;
    std::unique_ptr<ParallelRun> m_run;
    std::unique_ptr<ProgressDisplay> m_display;
};
