// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The engine process of a run, known from its start or its connection, held as a
// process descriptor (pidfd), so that ending it can never reach another process that took
// the same number meanwhile.
class EngineProcess
{
public:
    EngineProcess() = default;
    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;
    ~EngineProcess();

    // The process at the other end of a connected local socket.
    void adopt(int socketDescriptor);
    // A process this program has just started (0: none known).
    void adoptStarted(qint64 processId);
    void forget();
    // 0 when none is known.
    qint64 processId() const { return m_pid; }

    // Ends the engine, however it is (stopped, hung), with every process of its group (its
    // encoder), and waits up to boundMs for the engine to be gone. True once it is gone.
    bool end(int boundMs);

private:
    int m_pidfd = -1;
    qint64 m_pid = 0;
};
