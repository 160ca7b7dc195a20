#include "engine/EncoderList.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>

namespace EncoderList
{
namespace
{

constexpr int kQueryTimeoutMs = 10000;
constexpr char kCacheFile[] = "/kodex-encoders";

} // namespace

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
        if (fields.size() >= 2 && fields.at(0).size() == 6)
            names.insert(fields.at(1));
    }
    return names;
}

QByteArray formatCache(const QByteArray& encoderKey, const QSet<QByteArray>& names)
{
    QList<QByteArray> sorted(names.begin(), names.end());
    std::sort(sorted.begin(), sorted.end());
    return encoderKey + '\n' + sorted.join('\n') + '\n';
}

std::optional<QSet<QByteArray>> parseCache(const QByteArray& cache, const QByteArray& encoderKey)
{
    QList<QByteArray> lines = cache.split('\n');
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

QByteArray encoderKey(const QString& encoderPath)
{
    const QFileInfo info(encoderPath);
    return QFile::encodeName(info.absoluteFilePath()) + '\t' + QByteArray::number(info.size()) +
           '\t' + QByteArray::number(info.lastModified().toMSecsSinceEpoch());
}

QSet<QByteArray> query(const QString& encoderPath, const QString& cacheFolder)
{
    const QByteArray key = encoderKey(encoderPath);
    const QString cachePath = cacheFolder + QLatin1String(kCacheFile);
    {
        QFile cache(cachePath);
        if (cache.open(QIODevice::ReadOnly)) {
            if (const auto names = parseCache(cache.readAll(), key))
                return *names;
        }
    }
    QProcess encoder;
    encoder.setStandardInputFile(QProcess::nullDevice());
    encoder.setStandardErrorFile(QProcess::nullDevice());
    encoder.start(encoderPath, {QStringLiteral("-hide_banner"), QStringLiteral("-encoders")});
    if (!encoder.waitForFinished(kQueryTimeoutMs)) {
        encoder.kill();
        encoder.waitForFinished(1000);
        return {};
    }
    const QSet<QByteArray> names = parseListing(encoder.readAllStandardOutput());
    if (names.isEmpty())
        return names;
    QSaveFile cache(cachePath);
    if (cache.open(QIODevice::WriteOnly)) {
        cache.write(formatCache(key, names));
        cache.commit();
    }
    return names;
}

} // namespace EncoderList
