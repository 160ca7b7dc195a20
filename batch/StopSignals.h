// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

// Every way a terminal, a scheduler or a pipe tells the program to end, as one Qt signal:
// SIGINT, SIGTERM, SIGHUP, SIGQUIT and SIGPIPE are blocked and read from a signal descriptor
// in the event loop, so no work is done in a signal handler; a standard output that is a pipe
// whose reader has gone counts as SIGPIPE at once, before anything is written to it. The block
// is inherited by the encoders this process starts: a signal sent to the whole process group
// (Ctrl-C, timeout, a scheduler) reaches only this process, which then ends them by its own
// stop sequence and so removes their partial outputs. Linux only.
class StopSignals : public QObject
{
    Q_OBJECT

public:
    // Call first in main(), before any thread or process is started.
    static void block();

    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

Q_SIGNALS:
    // The signal's number; SIGPIPE for a closed standard output.
    void received(int signal);

private:
    void onSignal();
    void onOutputEvent();

    int m_descriptor;
    QSocketNotifier m_notifier;
    std::unique_ptr<QSocketNotifier> m_outputWatch;
};
