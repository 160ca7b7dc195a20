// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/OpenerRun.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{

// Quick while the answer matters, slow once it only has to be reaped.
constexpr int kPollMs = 50;
constexpr int kReapMs = 1000;

} // namespace

OpenerRun* OpenerRun::start(const QString& program, const QString& argument)
{
    const QByteArray file = QFile::encodeName(program);
    const QByteArray arg = QFile::encodeName(argument);
    char* argv[] = {const_cast<char*>(file.constData()), const_cast<char*>(arg.constData()),
                    nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawnattr_init(&attributes);
    // Its own session: Ctrl-C or a closed terminal of the window leaves the opened program.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    const int result = posix_spawn(&pid, file.constData(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return nullptr;
    return new OpenerRun(pid);
}

// Owned by the application, so that it lives on after the window that asked.
OpenerRun::OpenerRun(pid_t pid) : QObject(QCoreApplication::instance()), m_pid(pid)
{
    connect(&m_poll, &QTimer::timeout, this, &OpenerRun::poll);
    m_poll.start(kPollMs);
    m_judged.setSingleShot(true);
    connect(&m_judged, &QTimer::timeout, this, [this] { m_poll.setInterval(kReapMs); });
    m_judged.start(kJudgedMs);
}

void OpenerRun::poll()
{
    int status = 0;
    const pid_t ended = ::waitpid(m_pid, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR))
        return;
    m_poll.stop();
    const bool judged = m_judged.isActive();
    m_judged.stop();
    if (ended == m_pid && judged && !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        Q_EMIT failed();
    deleteLater();
}
