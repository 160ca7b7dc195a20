// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Names as the file system's bytes: any bytes come back from their text whole, and what is
// shown of them is valid UTF-8 that reads back as itself.
#include "contract/NativeName.h"
#include "tests/fuzz/FuzzCheck.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = NativeName::toText(bytes);
    FUZZ_CHECK(NativeName::toBytes(text) == bytes);
    if (QUtf8StringView(bytes).isValidUtf8())
        FUZZ_CHECK(text == QString::fromUtf8(bytes));
    const QByteArray shown = NativeName::shown(text).toUtf8();
    FUZZ_CHECK(QUtf8StringView(shown).isValidUtf8());
    FUZZ_CHECK(NativeName::toText(shown) == NativeName::shown(text));
    return 0;
}
