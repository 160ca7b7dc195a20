// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SourceMemory.h"

#include "contract/NativeName.h"
#include "contract/NativePath.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QSaveFile>

namespace SourceMemory
{
namespace
{

constexpr char kMemoryFile[] = "/kodex-sources";

QString memoryPath(const QString& runtimeFolder)
{
    return runtimeFolder + QLatin1String(kMemoryFile);
}

// Five fields parted by single spaces, as recall() splits them, such as "<key> 1920 1080 25 1",
// with "-" for an unknown frame rate. facts.size must be set. The shortest number form still reads
// back as the same double.
QByteArray line(const QByteArray& key, const OptionAdaptation::SourceFacts& facts)
{
    return key + ' ' + QByteArray::number(facts.size->width) + ' ' +
           QByteArray::number(facts.size->height) + ' ' +
           (facts.frameRate
                ? QByteArray::number(*facts.frameRate, 'g', QLocale::FloatingPointShortest)
                : QByteArray("-")) +
           ' ' + QByteArray::number(facts.sampleAspect, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// An empty key means there is no such regular file; recall() and remembered() both take it as
// nothing to look up or store.
QByteArray sourceKey(const QString& sourcePath)
{
    const std::optional<struct stat> info = NativePath::status(sourcePath);
    if (!info || !S_ISREG(info->st_mode))
        return {};
    // Whole milliseconds: 12 s and 345678901 ns give 12345.
    const qint64 modifiedMs =
        qint64(info->st_mtim.tv_sec) * 1000 + qint64(info->st_mtim.tv_nsec) / 1000000;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(NativeName::toBytes(NativePath::absolute(sourcePath)));
    // The zero bytes keep the parts apart: without them size 12 with time 3 would hash like size 1
    // with time 23.
    hash.addData(QByteArray(1, '\0') + QByteArray::number(qint64(info->st_size)) + '\0' +
                 QByteArray::number(modifiedMs));
    return hash.result().toHex();
}

std::optional<OptionAdaptation::SourceFacts> recall(const QByteArray& memory, const QByteArray& key)
{
    if (key.isEmpty())
        return std::nullopt;
    const QList<QByteArray> lines = memory.split('\n');
    // Searched from the end because remembered() puts the newest line last.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QList<QByteArray> fields = it->split(' ');
        // This also passes over the empty piece that split() yields after the final newline.
        if (fields.size() != 5 || fields.at(0) != key)
            continue;
        bool okW = false, okH = false, okRate = true, okAspect = false;
        OptionAdaptation::SourceFacts facts;
        facts.size = FrameSize{fields.at(1).toInt(&okW), fields.at(2).toInt(&okH)};
        if (fields.at(3) != "-")
            facts.frameRate = fields.at(3).toDouble(&okRate);
        facts.sampleAspect = fields.at(4).toDouble(&okAspect);
        if (okW && okH && okRate && okAspect && facts.size->width > 0 && facts.size->height > 0 &&
            facts.sampleAspect > 0)
            return facts;
        // A matching line with unreadable or non-positive values ends the search; older lines are
        // not tried.
        return std::nullopt;
    }
    return std::nullopt;
}

QByteArray remembered(const QByteArray& memory, const QByteArray& key,
                      const OptionAdaptation::SourceFacts& facts)
{
    if (key.isEmpty() || !facts.size)
        return memory;
    QList<QByteArray> kept;
    for (const QByteArray& old : memory.split('\n')) {
        // Dropping the key's old line leaves one line per source and moves a source learned again
        // to the newest end.
        if (!old.isEmpty() && !old.startsWith(key + ' '))
            kept.append(old);
    }
    kept.append(line(key, facts));
    // Cuts from the front, where the oldest lines are: 501 lines lose the first one.
    if (kept.size() > kKeptSources)
        kept.remove(0, kept.size() - kKeptSources);
    return kept.join('\n') + '\n';
}

std::optional<OptionAdaptation::SourceFacts> recallFile(const QString& runtimeFolder,
                                                        const QString& sourcePath)
{
    QFile memory(memoryPath(runtimeFolder));
    if (!memory.open(QIODevice::ReadOnly))
        return std::nullopt;
    return recall(memory.readAll(), sourceKey(sourcePath));
}

void rememberFile(const QString& runtimeFolder, const QString& sourcePath,
                  const OptionAdaptation::SourceFacts& facts)
{
    const QByteArray key = sourceKey(sourcePath);
    if (key.isEmpty() || !facts.size)
        return;
    // Stays empty when there is no readable memory file, so the new text then holds just this
    // source.
    QByteArray memory;
    {
        QFile old(memoryPath(runtimeFolder));
        if (old.open(QIODevice::ReadOnly))
            memory = old.readAll();
    }
    // QSaveFile writes to a temporary file and replaces the old one on commit, so a reader never
    // meets a half-written memory. A failure is not reported: the facts are merely not remembered.
    QSaveFile file(memoryPath(runtimeFolder));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(remembered(memory, key, facts));
        file.commit();
    }
}

} // namespace SourceMemory
