// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Typed and stepped time texts under the mask of the Trim Video dialog's time edits.
#include "sources/TimeMask.h"
#include "tests/fuzz/FuzzCheck.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

namespace
{

// The date counts too: a text under hh:mm:ss carries none, so year, month and day must also come
// out alike on both readings.
bool sameParts(const DateTimeParts& a, const DateTimeParts& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second;
}

// A valid value shows as a text that reads as that value again.
void checkShown(const TimeMask& mask, const DateTimeValue& value, const DateTimeParts& now)
{
    // For typed and stepped results this is the only check that they are valid.
    FUZZ_CHECK(value.valid);
    const QString text = mask.textOf(value);
    // Read with the same now as the value was made with, so that a difference can't come from the
    // clock.
    const DateTimeValue back = mask.valueOf(text, now);
    FUZZ_CHECK(back.valid && sameParts(back.parts, value.parts));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const TimeMask mask(QStringLiteral("hh:mm:ss"));
    FuzzedDataProvider in(data, size);
    // The day stops at 28 so that every month and year drawn gives a real date; 30 February cannot
    // occur.
    const DateTimeParts now{
        in.ConsumeIntegralInRange(1900, 9999), in.ConsumeIntegralInRange(1, 12),
        in.ConsumeIntegralInRange(1, 28),      in.ConsumeIntegralInRange(0, 23),
        in.ConsumeIntegralInRange(0, 59),      in.ConsumeIntegralInRange(0, 59)};
    // Reaches past both ends of an eight-character time, so carets outside the text are tried as
    // well.
    const int caret = in.ConsumeIntegralInRange(-2, 30);
    const QChar typed(in.ConsumeIntegral<char16_t>());
    const int delta = in.ConsumeBool() ? 1 : -1;
    const std::string rest = in.ConsumeRemainingBytesAsString();
    const QString text = QString::fromUtf8(rest.data(), qsizetype(rest.size()));

    FUZZ_CHECK(mask.secondsOf(text, now) >= 0);
    const DateTimeValue value = mask.valueOf(text, now);
    if (value.valid)
        checkShown(mask, value, now);
    // Runs for an invalid value too, whose text must still have the mask's length.
    const QString shown = mask.textOf(value);
    FUZZ_CHECK(shown.size() == mask.mask().size());

    if (const auto typedValue = mask.typedDigit(shown, caret, typed, now))
        checkShown(mask, *typedValue, now);
    if (const auto steppedValue = mask.stepped(shown, caret, delta, now))
        checkShown(mask, *steppedValue, now);
    // Unlike shown, the raw text can have any length and need not fit the mask.
    if (const auto steppedValue = mask.stepped(text, caret, delta, now))
        checkShown(mask, *steppedValue, now);
    // A caret of -2 must still lead to a position of 0 or more.
    const int next = mask.caretAfterTyping(caret, int(text.size()));
    FUZZ_CHECK(next >= 0);
    ParseField(text);
    return 0;
}
