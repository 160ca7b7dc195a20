#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <optional>

// The codec names the installed encoder offers, asked once ("-encoders") and kept in a
// cache file for as long as the encoder file stays the same.
namespace EncoderList
{

// The names in the encoder's "-encoders" listing (the lines after " ------").
QSet<QByteArray> parseListing(const QByteArray& listing);

// Cache file contents: a first line naming the encoder file it belongs to, then one name a line.
QByteArray formatCache(const QByteArray& encoderKey, const QSet<QByteArray>& names);
std::optional<QSet<QByteArray>> parseCache(const QByteArray& cache, const QByteArray& encoderKey);

// What identifies one encoder file: its path, size and change time.
QByteArray encoderKey(const QString& encoderPath);

// The names, from the cache in cacheFolder when it fits the encoder, else by asking the
// encoder (bounded wait) and refreshing the cache. Empty when the encoder cannot tell.
QSet<QByteArray> query(const QString& encoderPath, const QString& cacheFolder);

} // namespace EncoderList
