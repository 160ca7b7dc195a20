// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/EncoderChild.h"
#include "engine/EncoderReport.h"
#include "engine/ProgressReader.h"
#include "engine/RunOutcome.h"

#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <memory>

// Runs the encoder once, never through a shell: follows its progress and its log, and owns
// the whole stop sequence (terminate, kill after a grace period, remove the partial output).
// The encoder dies with the engine. A run may have a time bound, past which it is ended as a
// stop is. Only an output that this run created is ever removed.
class EncoderRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr int kStopGraceMs = 500;

    struct Job {
        EncoderChild::Program program;
        QStringList arguments;
        QString outputPath;
        QList<int> passedDescriptors; // what the encoder opens by /proc/self/fd names
        int timeBoundMs = 0;          // 0: none
        // The output's file when the encoder writes through it (one of the passed
        // descriptors): measured by it, and left to its owner to remove; -1: the path.
        int outputDescriptor = -1;
    };

    explicit EncoderRunner(QObject* parent = nullptr);
    ~EncoderRunner() override;

    void start(const Job& job);
    // The progress report comes from descriptor, which the runner closes, not from the
    // encoder's standard output; a time bound counts from here.
    void readProgressFrom(int descriptor);
    // Ends the encoder; finished() follows once it is gone and its partial output removed.
    void stop();

    bool stopRequested() const { return m_stopRequested; }
    bool timedOut() const { return m_timedOut; }
    // What the run came to; meaningful after finished().
    RunFacts facts() const;
    const EncoderReport& report() const { return m_report; }

Q_SIGNALS:
    // Whole seconds of output written so far, each time that number rises.
    void progressed(int seconds);
    // Once, when the run is over.
    void finished();

private:
    void onStdout();
    void onProgressReadable();
    void feedProgress(const QByteArray& bytes);
    void onStderr();
    void onFinished(int exitCode, QProcess::ExitStatus status);
    void onError(QProcess::ProcessError error);
    void end();
    void finish();

    QProcess m_process;
    QTimer m_killTimer;
    QTimer m_boundTimer;
    Job m_job;
    ProgressReader m_progress;
    int m_progressDescriptor = -1;
    std::unique_ptr<QSocketNotifier> m_progressNotifier;
    LineBuffer m_stderrLines{4096};
    EncoderReport m_report;
    bool m_started = false;
    bool m_crashed = false;
    int m_exitCode = 0;
    bool m_stopRequested = false;
    bool m_timedOut = false;
    bool m_outputExisted = false; // the output was there before this run
    bool m_finished = false;
};
