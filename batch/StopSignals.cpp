// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/StopSignals.h"

#include <csignal>

#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Turns stop signals and the loss of the output's reader into one Qt signal. block() and the
// descriptor share the set built here: a signal that is read but not blocked would still take its
// default action. Two notifiers then wake the event loop, one for the descriptor and one for a
// piped standard output.
sigset_t stopSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE})
        sigaddset(&set, signal);
    return set;
}

int openDescriptor()
{
    const sigset_t set = stopSet();
    return signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

bool outputIsPipe()
{
    struct stat st {
    };
    return ::fstat(STDOUT_FILENO, &st) == 0 && S_ISFIFO(st.st_mode);
}

} // namespace

void StopSignals::block()
{
    const sigset_t set = stopSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::StopSignals(QObject* parent)
    : QObject(parent), m_descriptor(openDescriptor()),
      m_notifier(m_descriptor, QSocketNotifier::Read)
{
    // If signalfd() failed there is nothing to watch, and the notifier stays off.
    m_notifier.setEnabled(m_descriptor >= 0);
    connect(&m_notifier, &QSocketNotifier::activated, this, &StopSignals::onSignal);
    // The writing end of a pipe is never readable: it wakes a read watch only with an error,
    // once nobody reads the pipe any more.
    if (outputIsPipe()) {
        m_outputWatch = std::make_unique<QSocketNotifier>(STDOUT_FILENO, QSocketNotifier::Read);
        connect(m_outputWatch.get(), &QSocketNotifier::activated, this,
                &StopSignals::onOutputEvent);
    }
}

StopSignals::~StopSignals()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void StopSignals::onSignal()
{
    signalfd_siginfo info;
    int received = 0;
    // Reads until the queue is empty, which ends the loop only because the descriptor is
    // non-blocking. Signals waiting together are reported once, by the number read first.
    while (::read(m_descriptor, &info, sizeof info) == ssize_t(sizeof info)) {
        if (received == 0)
            received = int(info.ssi_signo);
    }
    if (received != 0)
        Q_EMIT this->received(received);
}

void StopSignals::onOutputEvent()
{
    pollfd output{STDOUT_FILENO, POLLOUT, 0};
    // A zero timeout only looks at the present state. POLLOUT alone means the pipe is still
    // usable, so nothing is reported without an error or hang-up.
    if (::poll(&output, 1, 0) == 1 && (output.revents & (POLLERR | POLLHUP)) != 0) {
        // Once is enough.
        m_outputWatch->setEnabled(false);
        // The lost reader is a lasting state, so a watch left on would wake the loop without end.
        Q_EMIT received(SIGPIPE);
    }
}
