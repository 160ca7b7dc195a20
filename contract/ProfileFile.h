// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Reads and writes ini-style profile files ("option.ini", "kodexx.ini") with the
// semantics of the Windows profile functions: section and key names match without
// regard to case, a write replaces a value in place, appends a missing key at the end
// of its section and a missing section at the end of the file, and keeps every other
// line byte for byte. Each call opens and closes the file; nothing is cached.
namespace ProfileFile
{

// The value of key in section of a file's contents, read as readText reads it but whole and
// as bytes; nothing when the key is missing. For a reader that takes a file in one go.
std::optional<QByteArray> valueIn(const QByteArray& contents, const QString& section,
                                  const QString& key);

QString readText(const QString& path, const QString& section, const QString& key,
                 const QString& defaultValue, int maxChars = 259);
int readInt(const QString& path, const QString& section, const QString& key, int defaultValue);
bool writeText(const QString& path, const QString& section, const QString& key,
               const QString& value);
// Several keys of one section in one write of the file, leaving it as that many writeText
// calls in this order would.
bool writeTexts(const QString& path, const QString& section,
                const QList<QPair<QString, QString>>& entries);

} // namespace ProfileFile
