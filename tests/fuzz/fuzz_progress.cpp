// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's progress lines, fed in arbitrary pieces.
#include "engine/ProgressReader.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzPieces.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

// Gives one stream to two readers, whole to the first and cut into pieces to the second, and
// requires the same seconds, out time and ended state from both, so no result may depend on where
// a read happens to break.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const std::string cuts = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 64));
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray stream(rest.data(), qsizetype(rest.size()));

    ProgressReader whole;
    const QList<int> seconds = whole.feed(stream);
    // The first entry is compared with 0 and each later one with its predecessor: 1, 3, 4 passes,
    // while a leading 0 or a repeated 2, 2 fails.
    for (qsizetype i = 0; i < seconds.size(); ++i)
        FUZZ_CHECK(seconds.at(i) > (i > 0 ? seconds.at(i - 1) : 0));
    if (whole.outTimeUs())
        FUZZ_CHECK(*whole.outTimeUs() >= 0);

    ProgressReader pieces;
    const QList<int> fromPieces =
        fedInPieces(stream, cuts, [&](const QByteArray& piece) { return pieces.feed(piece); });
    FUZZ_CHECK(fromPieces == seconds);
    FUZZ_CHECK(pieces.outTimeUs() == whole.outTimeUs());
    FUZZ_CHECK(pieces.ended() == whole.ended());
    return 0;
}
