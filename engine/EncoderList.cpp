// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncoderList.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <unistd.h>

namespace EncoderList
{
namespace
{

constexpr char kCacheFile[] = "/kodex-encoders";

} // namespace

// Skips everything up to the line of dashes, so the legend above the table is not taken for
// encoders. A listing without that line gives an empty set.
QSet<QByteArray> parseListing(const QByteArray& listing)
{
    QSet<QByteArray> names;
    bool inTable = false;
    for (const QByteArray& line : listing.split('\n')) {
        const QByteArray t = line.trimmed();
        if (!inTable) {
            inTable = t.startsWith("------");
            continue;
        }
        const QList<QByteArray> fields = t.simplified().split(' ');
        // A row starts with six flag characters, then the name: "V....D libx264 ..." gives
        // "libx264". Rows of another shape are passed over.
        if (fields.size() >= 2 && fields.at(0).size() == 6)
            names.insert(fields.at(1));
    }
    return names;
}

// Writes the key, then one name per line, sorted because a set has no fixed order. Key "k" with
// names b and a gives "k\na\nb\n".
QByteArray formatCache(const QByteArray& encoderKey, const QSet<QByteArray>& names)
{
    QList<QByteArray> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    return encoderKey + '\n' + sorted.join('\n') + '\n';
}

std::optional<QSet<QByteArray>> parseCache(const QByteArray& cache, const QByteArray& encoderKey)
{
    QList<QByteArray> lines = cache.split('\n');
    // The key must match whole, so another encoder's list is refused. The closing newline shows
    // that the last name was not cut short.
    if (lines.size() < 2 || lines.front() != encoderKey || !cache.endsWith('\n'))
        return std::nullopt;
    lines.removeFirst();
    QSet<QByteArray> names;
    for (const QByteArray& line : lines) {
        if (!line.isEmpty())
            names.insert(line);
    }
    return names;
}

// Hashes with pread at its own offset, which leaves the descriptor's file position alone. A read
// error gives an empty key rather than the hash of a part.
QByteArray contentKey(int descriptor)
{
    QCryptographicHash digest(QCryptographicHash::Sha256);
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t n = ::pread(descriptor, buffer, sizeof buffer, at);
        if (n < 0)
            return {};
        if (n == 0)
            break;
        digest.addData(QByteArrayView(buffer, n));
        at += n;
    }
    return digest.result().toHex();
}

// A file that cannot be opened and a key that does not match both give nullopt; an empty set is a
// valid answer.
std::optional<QSet<QByteArray>> readCache(const QString& cacheFolder, const QByteArray& encoderKey)
{
    QFile cache(cacheFolder + QLatin1String(kCacheFile));
    if (!cache.open(QIODevice::ReadOnly))
        return std::nullopt;
    return parseCache(cache.readAll(), encoderKey);
}

void writeCache(const QString& cacheFolder, const QByteArray& encoderKey,
                const QSet<QByteArray>& names)
{
    // QSaveFile replaces the old cache only at commit, so a reader never meets a half-written
    // list. Failures go unreported.
    QSaveFile cache(cacheFolder + QLatin1String(kCacheFile));
    if (cache.open(QIODevice::WriteOnly)) {
        cache.write(formatCache(encoderKey, names));
        cache.commit();
    }
}

} // namespace EncoderList
