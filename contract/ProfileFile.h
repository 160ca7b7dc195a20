#pragma once

#include <QString>

// Reads and writes ini-style profile files ("option.ini", "kodexx.ini") with the
// semantics of the Windows profile functions: section and key names match without
// regard to case, a write replaces a value in place, appends a missing key at the end
// of its section and a missing section at the end of the file, and keeps every other
// line byte for byte. Each call opens and closes the file; nothing is cached.
namespace ProfileFile
{

QString readText(const QString& path, const QString& section, const QString& key,
                 const QString& defaultValue, int maxChars = 259);
int readInt(const QString& path, const QString& section, const QString& key, int defaultValue);
bool writeText(const QString& path, const QString& section, const QString& key,
               const QString& value);

} // namespace ProfileFile
