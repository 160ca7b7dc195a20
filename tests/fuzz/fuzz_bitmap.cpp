// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// The check that a probe's picture file is a whole bitmap.
#include "engine/BitmapCheck.h"
#include "tests/fuzz/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <limits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider in(data, size);
    const qint64 fileSize = in.ConsumeIntegral<qint64>();
    const qint64 more = in.ConsumeIntegralInRange<qint64>(0, qint64(1) << 40);
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QByteArray header(rest.data(), qsizetype(rest.size()));

    const bool whole = BitmapCheck::isWholeBitmap(header, fileSize);
    FUZZ_CHECK(!whole || fileSize > 0);
    // A file that holds every row still does with more bytes after them.
    if (whole && fileSize <= std::numeric_limits<qint64>::max() - more)
        FUZZ_CHECK(BitmapCheck::isWholeBitmap(header, fileSize + more));
    return 0;
}
