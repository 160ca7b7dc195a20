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

// Appends entry to the log file at path, keeping it capped; false when it cannot be written.
bool append(const QString& path, const QByteArray& entry, qsizetype cap = kCapBytes);

} // namespace RunLog
