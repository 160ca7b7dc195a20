#include "engine/RunLog.h"

#include <QFile>
#include <QSaveFile>

namespace RunLog
{

QByteArray appended(const QByteArray& log, const QByteArray& entry, qsizetype cap)
{
    QByteArray whole = log + entry;
    if (whole.size() <= cap)
        return whole;
    const qsizetype keep = cap / 2;
    qsizetype from = whole.size() - keep;
    // Start at an entry (they begin after a blank line), else at a line.
    qsizetype entryStart = whole.indexOf("\n\n", from - 1);
    if (entryStart >= 0 && entryStart + 2 < whole.size())
        return whole.mid(entryStart + 2);
    const qsizetype lineStart = whole.indexOf('\n', from - 1);
    if (lineStart >= 0 && lineStart + 1 < whole.size())
        return whole.mid(lineStart + 1);
    return whole.right(keep);
}

bool append(const QString& path, const QByteArray& entry, qsizetype cap)
{
    QFile file(path);
    if (file.size() + entry.size() <= cap) {
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return false;
        return file.write(entry) == entry.size();
    }
    QByteArray log;
    if (file.open(QIODevice::ReadOnly))
        log = file.readAll();
    file.close();
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(appended(log, entry, cap));
    return out.commit();
}

} // namespace RunLog
