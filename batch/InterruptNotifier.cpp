/*
 * Turns SIGINT into a Qt signal: blockInterrupt() keeps it from its default action, a signal
 * descriptor makes it readable, and the notifier has onReadable() drain it from the event loop.
 */
#include "batch/InterruptNotifier.h"

#include <csignal>

#include <sys/signalfd.h>
#include <unistd.h>

namespace
{

sigset_t interruptSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}

int openDescriptor()
{
    const sigset_t set = interruptSet();
    return signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
}

} // namespace

void InterruptNotifier::blockInterrupt()
{
    const sigset_t set = interruptSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

InterruptNotifier::InterruptNotifier(QObject* parent)
    : QObject(parent), m_descriptor(openDescriptor()),
      m_notifier(m_descriptor, QSocketNotifier::Read)
{
    // When signalfd() fails the descriptor is -1, so the notifier stays off.
    m_notifier.setEnabled(m_descriptor >= 0);
    connect(&m_notifier, &QSocketNotifier::activated, this, &InterruptNotifier::onReadable);
}

InterruptNotifier::~InterruptNotifier()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

void InterruptNotifier::onReadable()
{
    signalfd_siginfo info;
    bool any = false;
    // The descriptor does not block: the read fails once it is empty, which ends the loop.
    while (::read(m_descriptor, &info, sizeof info) == ssize_t(sizeof info))
        any = true;
    if (any)
        Q_EMIT interrupted();
}
