// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSocketNotifier>

// The signals that tell a process to end (SIGTERM, SIGHUP) as a Qt signal: they are blocked and
// read from a signal descriptor in the event loop, so the process ends its work by its own
// stop sequence and never inside a signal handler. The encoders it starts get them unblocked.
class EndSignals : public QObject
{
    Q_OBJECT

public:
    // Call first in main(), before any thread or process is started.
    static void block();

    explicit EndSignals(QObject* parent = nullptr);
    ~EndSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void onReadable();

    int m_descriptor;
    QSocketNotifier m_notifier;
};
