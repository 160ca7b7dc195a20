// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/types.h>

// The desktop's opener run for one folder or web page, watched for how it ends. An opener
// that fails says so by its exit status (xdg-open: 3 no method available, 4 action failed);
// one that is still running after the bound has started something and is no longer judged.
// It is never ended from here: an opener may run the file manager in the foreground, and
// that stays when the window closes. Its end is reaped all the same, so no zombie stays.
class OpenerRun : public QObject
{
    Q_OBJECT

public:
    static constexpr int kJudgedMs = 10000;

    // Starts program with the one argument, in a session of its own, its input empty; null
    // when it cannot be started. The run is a child of the application and deletes itself once
    // the opener has ended.
    static OpenerRun* start(const QString& program, const QString& argument);

Q_SIGNALS:
    // The opener ended within the bound, with a failure status or by a signal.
    void failed();

private:
    explicit OpenerRun(pid_t pid);
    void poll();

    pid_t m_pid;
    QTimer m_poll;
    QTimer m_judged;
};
