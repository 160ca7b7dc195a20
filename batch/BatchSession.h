#pragma once

#include "batch/BatchOptions.h"
#include "batch/InterruptNotifier.h"
#include "batch/ParallelRun.h"
#include "batch/ProgressDisplay.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <optional>

// One reelpress-batch run once its arguments are read: the batch's own encoder, the files
// and their outputs, the run with its display and its results, Ctrl-C, and the exit status.
// A running window is never disturbed: its work copy, hand-off file and engine are not used.
class BatchSession : public QObject
{
    Q_OBJECT

public:
    static constexpr int kExitConverted = 0;
    static constexpr int kExitSomeFailed = 1;
    static constexpr int kExitUsage = 2;
    static constexpr int kExitInterrupted = 130;
    // How long stopped encoders may take to end before the program leaves anyway.
    static constexpr int kStopBoundMs = 5000;

    BatchSession(const BatchOptions& options, const ConversionSettings& settings,
                 QObject* parent = nullptr);
    ~BatchSession() override;

    // The exit status at once when there is nothing to run; otherwise the application's
    // event loop ends with it.
    std::optional<int> begin();

private:
    void onFileEnded(int index);
    void onInterrupted();
    void onFinished();
    int exitStatus() const;
    // Why a selection holds no file at all.
    QString nothingFoundReason() const;
    void writeSummary();

    BatchOptions m_options;
    JobContext m_context;
    int m_nextPrinted = 0;
    QTemporaryDir m_privateFolder;
    InterruptNotifier m_interrupt;
    QTimer m_stopBound;
    std::unique_ptr<ParallelRun> m_run;
    std::unique_ptr<ProgressDisplay> m_display;
};
