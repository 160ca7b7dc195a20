// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// "hh:mm:ss" for a non-negative number of seconds; the hours have no upper limit.
QString FormatSeconds(int seconds);
