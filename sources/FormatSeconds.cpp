// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/FormatSeconds.h"

namespace
{
QString twoDigits(int n)
{
    return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n);
}
} // namespace

QString FormatSeconds(int seconds)
{
    // Only minutes and seconds are reduced to below 60; the hours keep growing, so 90061 gives
    // "25:01:01".
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds % 3600 / 60) +
           QLatin1Char(':') + twoDigits(seconds % 60);
}
