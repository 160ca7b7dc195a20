// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/HandOff.h"
#include "contract/OutputClaim.h"
#include "engine/EncoderJob.h"
#include "engine/EndSignals.h"
#include "engine/StopEndpoint.h"
#include "engine/WindowChannel.h"

#include <QObject>
#include <optional>

// One engine run: takes the hand-off, checks that it names the work copy and what a run of
// its kind may write, runs the job, reports progress and the end to the window, and obeys a
// stop request. When the window hangs up first, the run ends with nothing left behind.
class EngineSession : public QObject
{
    Q_OBJECT

public:
    // Process exit codes.
    static constexpr int kExitSucceeded = 0; // also after a stop on request
    static constexpr int kExitRunFailed = 1;
    static constexpr int kExitFault = 2;

    explicit EngineSession(QObject* parent = nullptr);

    // Starts the run. Returns the exit code at once when the run cannot start; otherwise
    // the application's event loop ends with the exit code when the run is over.
    std::optional<int> begin();

private:
    int fault(const QString& problem, bool reportToWindow);
    QString openEncoder(const QByteArray& encoder, OpenedFile* file) const;
    QString checkProbeOutput(const QString& output) const;
    QString claimOutput(EncoderJob::Setup* setup);
    EncoderJob::Result placedResult();
    void onWindowLost();
    void onEndSignal(int signalNumber);
    void onProgress(int seconds);
    void onJobFinished();
    QString logPath() const;
    void openLog();
    void appendToLog(const QByteArray& entry);
    // result: the run's result line; empty for the outcome's own words.
    void writeLog(RunOutcome outcome, const QString& result = QString());
    int failureValue() const;

    QString m_workFolder;
    QString m_logFolder; // of kodex.log
    QString m_runtimeFolder;
    HandOff m_handOff;
    QString m_encoder;
    bool m_windowLost = false;
    int m_endSignal = 0;
    EndSignals m_endSignals;
    WindowChannel m_window;
    StopEndpoint m_stop;
    OutputClaim m_claim; // a conversion's output name, while it is written
    EncoderJob m_job;
};
