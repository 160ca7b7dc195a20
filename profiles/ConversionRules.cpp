// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/ConversionRules.h"

#include "contract/LeadingNumber.h"
#include "profiles/JobRow.h"

// Turns the texts of the option controls and of a job row into option text; each number goes
// through leadingNumber, so a text without digits counts as 0 instead of failing.
int BitrateValue(const QString& bitrateText)
{
    // The unit after the number ends the reading.
    return leadingNumber(bitrateText);
}

QByteArray SizeOption(const QString& widthText, const QString& heightText)
{
    const int width = leadingNumber(widthText);
    const int height = leadingNumber(heightText);
    if (width < 11 || width > 2499 || height < 11 || height > 1999)
        return {};
    return " -s " + QByteArray::number(width) + 'x' + QByteArray::number(height);
}

QByteArray TrimOption(const JobRow& row)
{
    const int start = leadingNumber(row.startText);
    if (start == 0 && row.endText == row.durationText)
        return {};
    // "-t" takes a length, not an end: start 10 and end 25 give " -ss 10 -t 15". Widening first
    // keeps the subtraction from overflowing int.
    const qint64 length = qint64(leadingNumber(row.endText)) - start;
    return " -ss " + QByteArray::number(start) + " -t " + QByteArray::number(length);
}
