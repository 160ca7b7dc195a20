// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// reelpress-batch's command line: words split at NUL bytes, read as its arguments, and its
// trim range on its own.
#include "batch/BatchOptions.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QStringList arguments{QStringLiteral("reelpress-batch")};
    for (const QByteArray& word : bytes.split('\0'))
        arguments << QString::fromUtf8(word);
    const ParsedArguments parsed = parseBatchArguments(arguments);
    if (parsed.error.isEmpty()) {
        const BatchOptions& o = parsed.options;
        FUZZ_CHECK(o.jobs >= 0);
        if (o.trim)
            FUZZ_CHECK(o.trim->start >= 0 && o.trim->end > o.trim->start);
        FUZZ_CHECK(!o.removeBroken || o.check);
    } else if (!bytes.contains('\n')) {
        // One line, unless it quotes an argument that holds a line break.
        FUZZ_CHECK(!parsed.error.contains(QLatin1Char('\n')));
    }
    if (const std::optional<TrimRange> trim = parseTrim(QString::fromUtf8(bytes)))
        FUZZ_CHECK(trim->start >= 0 && trim->end > trim->start);
    return 0;
}
