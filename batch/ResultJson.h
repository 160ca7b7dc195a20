// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/FileJob.h"

#include <QByteArray>
#include <QString>

// One file's result as one line of JSON, for scripts:
// {"source": ..., "output": ..., "status": "converted" | "failed" | "stopped" | "printed" |
//  "good" | "broken", "reason": ..., "seconds": ...}, a broken one with "removed": true or
// false, a copy cut at a key frame with "trim": "key frames", a file converted with the
// fallback of a copy with "fallback": its format; reason is empty unless it failed, stopped or is
// broken, output null unless a file is there (or a printed command writes it).
QByteArray resultJsonLine(const QString& source, const QString& output, const FileResult& result);
