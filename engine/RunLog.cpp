// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunLog.h"

#include "contract/FileTrust.h"

#include <QFile>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

int open(const QString& path, QString* why)
{
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_RDWR | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) {
        *why = errno == ELOOP ? QStringLiteral("%1 is a link").arg(path)
                              : QStringLiteral("%1 cannot be opened: %2")
                                    .arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return -1;
    }
    if (!FileTrust::isOwnPrivateFile(fd, path, why)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool append(const QString& path, const QByteArray& entry, qsizetype cap, QString* why)
{
    QString problem;
    const int fd = open(path, &problem);
    QFile file;
    if (fd < 0 ||
        !file.open(fd, QIODevice::ReadWrite | QIODevice::Append, QFileDevice::AutoCloseHandle)) {
        if (fd >= 0)
            ::close(fd);
        if (why)
            *why = problem.isEmpty() ? QStringLiteral("%1 cannot be opened").arg(path) : problem;
        return false;
    }
    if (file.size() + entry.size() <= cap) {
        if (file.write(entry) == entry.size())
            return true;
        if (why)
            *why = QStringLiteral("%1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    file.seek(0);
    const QByteArray log = file.readAll();
    file.close();
    // Replaced whole: the new file takes the name, whatever was put there meanwhile.
    QSaveFile out(path);
    out.setDirectWriteFallback(false);
    if (out.open(QIODevice::WriteOnly) && out.write(appended(log, entry, cap)) >= 0 && out.commit())
        return true;
    if (why)
        *why = QStringLiteral("%1 cannot be written: %2").arg(path, out.errorString());
    return false;
}

} // namespace RunLog
