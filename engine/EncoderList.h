// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

// The codec names the installed encoder offers, asked once ("-encoders", by the session) and
// kept in a cache file for as long as the encoder file holds the same bytes: the window
// writes the work copy anew at each start, so its name and time say nothing.
namespace EncoderList
{

// The names in the encoder's "-encoders" listing (the lines after " ------").
QSet<QByteArray> parseListing(const QByteArray& listing);

// Cache file contents: a first line naming the encoder file it belongs to, then one name a line.
QByteArray formatCache(const QByteArray& encoderKey, const QSet<QByteArray>& names);
std::optional<QSet<QByteArray>> parseCache(const QByteArray& cache, const QByteArray& encoderKey);

// What identifies the encoder's bytes: a digest of the open file.
QByteArray contentKey(int descriptor);

// The cached names in cacheFolder when they belong to the encoder file encoderKey names.
std::optional<QSet<QByteArray>> readCache(const QString& cacheFolder, const QByteArray& encoderKey);
void writeCache(const QString& cacheFolder, const QByteArray& encoderKey,
                const QSet<QByteArray>& names);

} // namespace EncoderList
