// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A reader's answer carries words a file can shape: the answer must come back as it went, and
// the facts in it read the same however often they are passed on.
#include "batch/MediaFacts.h"
#include "batch/ReaderMessages.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace ReaderMessages;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const std::optional<Answer> answer = parseAnswer(bytes))
        FUZZ_CHECK(parseAnswer(answerBytes(*answer)) == answer);
    if (const std::optional<Request> request = parseRequest(bytes))
        FUZZ_CHECK(parseRequest(requestBytes(*request)) == request);
    for (const QByteArray& prefix : {QByteArray(), QByteArray("out-")}) {
        const MediaFacts facts = parseFactsText(bytes, prefix);
        // Read once, the facts say the same again however often they are passed on.
        const QByteArray text = factsText(facts, prefix);
        FUZZ_CHECK(factsText(parseFactsText(text, prefix), prefix) == text);
        if (facts.contentSeconds && std::isfinite(*facts.contentSeconds))
            outputProblem(facts, facts, *facts.contentSeconds, true);
    }
    return 0;
}
