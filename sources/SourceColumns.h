// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The columns of the visible file list and of the hidden data table.
enum FileColumn { kFilePath = 0, kFileDuration = 1, kFileStart = 2, kFileEnd = 3, kFileStatus = 4 };
enum DataColumn { kDataPath = 0, kDataDuration = 1, kDataStart = 2, kDataEnd = 3 };
