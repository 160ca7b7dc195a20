// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's command line: words split at NUL bytes, read as its arguments.
#include "app/StartArguments.h"
#include "tests/fuzz/FuzzCheck.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

// Turns the input into an argument list, parses it and checks what the request must hold for its
// action: files to run on are absolute, a refusal has a text and one of two exit statuses, and
// help and version exit with 0.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringList arguments;
    // Empty input still gives one empty word, as split returns a single piece when it finds no
    // separator.
    for (const QByteArray& word :
         QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\0'))
        arguments << QFile::decodeName(word);
    const StartRequest request = StartArguments::parse(arguments);
    switch (request.action) {
    case StartRequest::Action::Run:
        FUZZ_CHECK(request.files.size() <= arguments.size());
        for (const QString& file : request.files)
            FUZZ_CHECK(QDir::isAbsolutePath(file));
        break;
    case StartRequest::Action::Refuse:
        FUZZ_CHECK(!request.refusal.isEmpty());
        FUZZ_CHECK(request.exitStatus == StartArguments::kNotAFile ||
                   request.exitStatus == StartArguments::kBadUsage);
        break;
    case StartRequest::Action::Help:
    case StartRequest::Action::Version:
        FUZZ_CHECK(request.exitStatus == 0);
        break;
    }
    return 0;
}
