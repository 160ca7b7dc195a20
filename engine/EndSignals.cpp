// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EndSignals.h"

#include <csignal>
#include <sys/signalfd.h>
#include <unistd.h>

namespace
{

// Builds the one signal set that block() and the signal descriptor share. Once blocked, these
// signals stay pending until onReadable() takes them from the descriptor and emits received().
sigset_t endSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

} // namespace

void EndSignals::block()
{
    const sigset_t set = endSignals();
    ::sigprocmask(SIG_BLOCK, &set, nullptr);
}

EndSignals::EndSignals(QObject* parent)
    : QObject(parent), m_descriptor([] {
          const sigset_t set = endSignals();
          return ::signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
      }()),
      m_notifier(m_descriptor, QSocketNotifier::Read)
{
    // Without a descriptor the notifier stays off and received() is not emitted.
    m_notifier.setEnabled(m_descriptor >= 0);
    connect(&m_notifier, &QSocketNotifier::activated, this, &EndSignals::onReadable);
}

EndSignals::~EndSignals()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void EndSignals::onReadable()
{
    signalfd_siginfo info{};
    // Reads until the non-blocking descriptor is empty, as both signals may be pending at one
    // wake-up.
    while (::read(m_descriptor, &info, sizeof info) == ssize_t(sizeof info))
        Q_EMIT received(int(info.ssi_signo));
}
