// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/ByteArguments.h"

#include <QFile>
#include <QProcess>

#include <memory>
#include <unistd.h>
#include <vector>

namespace
{

// Runs in the child between fork and exec, which shares the caller's memory until the exec (Qt
// starts it as vfork does): an address-checking build must leave no marks in this frame.
__attribute__((no_sanitize("address"))) void execOrEnd(char* const* argv)
{
    ::execv(argv[0], argv);
    ::_exit(127);
}

} // namespace

void startWithByteArguments(QProcess& process, const QByteArray& program,
                            const QList<QByteArray>& arguments)
{
    struct Argv {
        std::vector<QByteArray> words;
        std::vector<char*> pointers;
    };
    // Made before the fork: the child only calls exec.
    auto argv = std::make_shared<Argv>();
    argv->words.push_back(program);
    for (const QByteArray& argument : arguments)
        argv->words.push_back(argument);
    for (QByteArray& word : argv->words)
        argv->pointers.push_back(word.data());
    argv->pointers.push_back(nullptr);
    process.setChildProcessModifier([argv] { execOrEnd(argv->pointers.data()); });
    process.start(QFile::decodeName(program), {});
}
