// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The one separator every path rule of the program uses.
inline constexpr char kPathSeparator = '/';
