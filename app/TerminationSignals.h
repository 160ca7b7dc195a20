// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

// The signals by which a session, a terminal or a service manager asks a program to end
// (SIGTERM, SIGHUP, SIGINT), delivered as a Qt signal on the event loop of the thread that
// made this object. The handler itself only writes the signal's number into a pipe; all
// else happens when the loop reads it. A signal that was ignored when the program started
// stays ignored. One object at a time; its end restores the handlers that were there
// before. Programs this process starts get the default handlers back.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe could not be made: the signals then end the process as before.
    bool isWatching() const { return m_notifier != nullptr; }

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    int m_readEnd = -1;
    int m_writeEnd = -1;
    QSocketNotifier* m_notifier = nullptr;
    std::array<bool, 3> m_installed{};
    std::array<struct sigaction, 3> m_previous{};
};
