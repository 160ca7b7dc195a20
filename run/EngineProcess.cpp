// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/EngineProcess.h"

#include <csignal>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{

int openProcess(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

bool signalProcess(int pidfd, int signal)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

} // namespace

EngineProcess::~EngineProcess()
{
    forget();
}

void EngineProcess::adopt(int socketDescriptor)
{
    forget();
    struct ucred peer {
    };
    socklen_t size = sizeof peer;
    // This program reaching its own channel is no engine, and never one to end.
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 ||
        peer.pid <= 0 || peer.pid == ::getpid())
        return;
    m_pidfd = openProcess(peer.pid);
    if (m_pidfd >= 0)
        m_pid = peer.pid;
}

void EngineProcess::adoptStarted(qint64 processId)
{
    forget();
    if (processId <= 0)
        return;
    m_pidfd = openProcess(pid_t(processId));
    if (m_pidfd >= 0)
        m_pid = processId;
}

void EngineProcess::forget()
{
    if (m_pidfd >= 0)
        ::close(m_pidfd);
    m_pidfd = -1;
    m_pid = 0;
}

bool EngineProcess::end(int boundMs)
{
    if (m_pidfd < 0)
        return false;
    // Still the engine (its descriptor answers) and in a session of its own, as a detached
    // start makes it: that session's group goes, the encoder with it.
    const pid_t group = ::getpgid(pid_t(m_pid));
    if (signalProcess(m_pidfd, 0) && group > 0 && group != ::getpgrp() &&
        ::getsid(pid_t(m_pid)) == group)
        ::killpg(group, SIGKILL);
    signalProcess(m_pidfd, SIGKILL);
    pollfd gone{m_pidfd, POLLIN, 0};
    return ::poll(&gone, 1, boundMs) == 1;
}
