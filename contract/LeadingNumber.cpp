// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/LeadingNumber.h"

#include <limits>

// Parses a leading decimal integer in one forward pass over the text, clamping instead of
// overflowing; leadingNumber wraps leadingDigits and turns its empty result into 0.
std::optional<int> leadingDigits(QStringView text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isCSpace = [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
    };
    while (i < n && isCSpace(text.at(i)))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    const qint64 limit = negative ? -qint64(std::numeric_limits<int>::min())
                                  : qint64(std::numeric_limits<int>::max());
    const qsizetype firstDigit = i;
    qint64 value = 0;
    // Clamping at each digit keeps the product far inside qint64 however long the digits run:
    // "-2147483649" stops at the magnitude 2147483648, which fits int only once the sign is back.
    for (; i < n && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i)
        value = qMin(limit, value * 10 + (text.at(i).unicode() - u'0'));
    if (i == firstDigit)
        return std::nullopt;
    return int(negative ? -value : value);
}

int leadingNumber(QStringView text)
{
    return leadingDigits(text).value_or(0);
}
