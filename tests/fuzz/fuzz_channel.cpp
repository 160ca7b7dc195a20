// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The engine channel's lines: split from a stream in any pieces, and read as messages.
#include "contract/EngineProtocol.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/fuzz/FuzzPieces.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const size_t limit = in.ConsumeIntegralInRange<size_t>(1, 300);
    const std::string cuts = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<size_t>(0, 64));
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray stream(rest.data(), qsizetype(rest.size()));

    LineBuffer whole{qsizetype(limit)};
    const QList<QByteArray> lines = whole.feed(stream);

    // The same stream in pieces gives the same lines.
    LineBuffer pieces{qsizetype(limit)};
    const QList<QByteArray> fromPieces =
        fedInPieces(stream, cuts, [&](const QByteArray& piece) { return pieces.feed(piece); });
    FUZZ_CHECK(fromPieces == lines);
    FUZZ_CHECK(pieces.pending() == whole.pending());
    FUZZ_CHECK(whole.pending().size() <= qsizetype(limit));

    for (const QByteArray& line : lines) {
        FUZZ_CHECK(line.size() <= qsizetype(limit) && !line.contains('\n'));
        const std::optional<EngineProtocol::Message> message = EngineProtocol::parseMessage(line);
        if (!message)
            continue;
        // A message read is the one its own line says.
        const QByteArray formatted = EngineProtocol::formatMessage(*message);
        FUZZ_CHECK(formatted.endsWith('\n'));
        FUZZ_CHECK(EngineProtocol::parseMessage(formatted.chopped(1)) == message);
    }
    return 0;
}
