// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncoderChild.h"

#include "contract/NativeName.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace EncoderChild
{
namespace
{

// The encoder's whole environment. Nothing of the caller's reaches it: variables it reads
// would otherwise write files (FFREPORT), change its log lines the engine reads (AV_LOG_*) or
// load other code (LD_*). The C locale keeps its numbers as the engine reads them.
const char* const kEnvironment[] = {"PATH=/usr/bin:/bin", "LC_ALL=C"};

// The argument vector and the environment, made before the fork: the child may not allocate.
struct ArgumentVector {
    std::vector<QByteArray> words;
    std::vector<char*> pointers;
    std::vector<char*> environment;
};

std::shared_ptr<ArgumentVector> argumentVector(const QByteArray& name, const QStringList& arguments)
{
    auto argv = std::make_shared<ArgumentVector>();
    argv->words.push_back(name);
    for (const QString& argument : arguments)
        argv->words.push_back(NativeName::toBytes(argument));
    for (QByteArray& word : argv->words)
        argv->pointers.push_back(word.data());
    argv->pointers.push_back(nullptr);
    for (const char* variable : kEnvironment)
        argv->environment.push_back(const_cast<char*>(variable));
    argv->environment.push_back(nullptr);
    return argv;
}

// Runs in the child between fork and exec: system calls only. The child shares the engine's
// memory until the exec (Qt starts it as vfork does), so this frame must leave nothing in it:
// an address-checking build would otherwise mark part of the engine's stack as unusable.
__attribute__((no_sanitize("address"))) void becomeEncoder(pid_t engine,
                                                           const std::vector<int>& passed,
                                                           int descriptor, char* const* argv,
                                                           char* const* environment)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The engine may have died before the line above took hold.
    if (::getppid() != engine)
        ::_exit(127);
    for (int fd : passed)
        ::fcntl(fd, F_SETFD, 0);
    // The engine reads these from a descriptor; the encoder must end on them as usual, and
    // its stop sequence begins with SIGTERM.
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, SIGTERM);
    sigaddset(&ending, SIGHUP);
    ::sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    ::fexecve(descriptor, argv, environment);
    // Not started: the process's own start by the descriptor's name fails alike and reports
    // why.
}

} // namespace

void start(QProcess& process, const Program& program, const QStringList& arguments,
           const QList<int>& passedDescriptors)
{
    const pid_t engine = ::getpid();
    const std::vector<int> passed(passedDescriptors.begin(), passedDescriptors.end());
    const int descriptor = program.descriptor;
    const std::shared_ptr<ArgumentVector> argv = argumentVector(program.name, arguments);
    process.setChildProcessModifier([engine, passed, descriptor, argv] {
        becomeEncoder(engine, passed, descriptor, argv->pointers.data(), argv->environment.data());
    });
    QProcessEnvironment environment;
    for (const char* variable : kEnvironment) {
        const QString text = QString::fromLatin1(variable);
        const qsizetype equals = text.indexOf(QLatin1Char('='));
        environment.insert(text.left(equals), text.mid(equals + 1));
    }
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("/proc/self/fd/%1").arg(descriptor), arguments,
                  QIODevice::ReadOnly);
}

} // namespace EncoderChild
