#pragma once

#include <QObject>
#include <QSocketNotifier>

// Ctrl-C as a Qt signal. SIGINT is blocked and read from a signal descriptor in the event
// loop, so no work is done in a signal handler. The block is inherited by the encoders this
// process starts: a Ctrl-C on the terminal reaches only this process, which then ends them
// by its own stop sequence (and so removes their partial outputs). Linux only.
class InterruptNotifier : public QObject
{
    Q_OBJECT

public:
    // Call first in main(), before any thread or process is started.
    static void blockInterrupt();

    explicit InterruptNotifier(QObject* parent = nullptr);
    ~InterruptNotifier() override;

Q_SIGNALS:
    void interrupted();

private:
    void onReadable();

    int m_descriptor;
    QSocketNotifier m_notifier;
};
