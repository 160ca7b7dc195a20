// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>
#include <optional>

// The number at the start of a text, read the way the C library's atoi reads it: leading
// white space skipped, an optional sign, then decimal digits up to the first other
// character. Values beyond the int range saturate. Nothing when no digit follows the sign.
std::optional<int> leadingDigits(QStringView text);

// As leadingDigits, with 0 for a text that holds no number (atoi's own answer).
int leadingNumber(QStringView text);
