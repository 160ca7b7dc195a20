// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows-rule split of command texts and its quoting.
#include "contract/CommandLine.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<QByteArray> words = CommandLine::splitCommandLine(text);
    const CommandLine::SplitText split = CommandLine::splitWithGaps(text);
    FUZZ_CHECK(split.arguments == words);
    FUZZ_CHECK(split.gaps.size() == words.size() + 1);
    for (const QByteArray& gap : split.gaps) {
        for (char c : gap)
            FUZZ_CHECK(c == ' ' || c == '\t');
    }
    // Quoted and joined, the words split back whole: every argument survives the quoting.
    QByteArray joined;
    for (const QByteArray& word : words)
        joined += CommandLine::quoteArgument(word) + ' ';
    FUZZ_CHECK(CommandLine::splitCommandLine(joined) == words);
    // The input itself taken as one argument.
    if (!text.isEmpty())
        FUZZ_CHECK(CommandLine::splitCommandLine(CommandLine::quoteArgument(text)) ==
                   QList<QByteArray>{text});
    return 0;
}
