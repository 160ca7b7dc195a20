// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The engine's run log file (its entries: contract/EngineLog.h): the oldest entries dropped
// once the file outgrows its cap.
namespace RunLog
{

inline constexpr qsizetype kCapBytes = 256 * 1024;

// The log after appending entry: when it would pass cap, only the newest whole entries that
// fit in half the cap are kept (an entry larger than that keeps its tail).
QByteArray appended(const QByteArray& log, const QByteArray& entry, qsizetype cap = kCapBytes);

// Opens the log file at path for appending, created owner-only when missing, never through a
// link: refused unless it is a regular file of this user that nobody else may write. An open
// file, or -1 with *why set.
int open(const QString& path, QString* why);

// Appends entry to the log file at path, keeping it capped; false with *why set when it is
// refused or cannot be written.
bool append(const QString& path, const QByteArray& entry, qsizetype cap = kCapBytes,
            QString* why = nullptr);

} // namespace RunLog
