// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// What the encoder's last log lines tell of the file it read.
#include "batch/MediaFacts.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray log(reinterpret_cast<const char*>(data), qsizetype(size));
    const MediaFacts facts = streamsOfReading(log.split('\n'));
    if (facts.contentSeconds)
        FUZZ_CHECK(std::isfinite(*facts.contentSeconds) && *facts.contentSeconds >= 0);
    FUZZ_CHECK(facts.audioRate >= 0);
    outputProblem(facts, facts, facts.contentSeconds.value_or(0), true);
    return 0;
}
