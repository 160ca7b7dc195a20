// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/EngineRunLog.h"

#include "contract/EngineLog.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

EngineRunLog::EngineRunLog(QObject* parent) : QObject(parent)
{
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &EngineRunLog::check);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &EngineRunLog::check);
}

qint64 EngineRunLog::mark(const QString& path) const
{
    return QFileInfo(path).size();
}

void EngineRunLog::awaitReason(const QString& path, qint64 from, const QString& outputPath,
                               std::function<void(const QString&)> found)
{
    m_awaited.append({path, from, outputPath, std::move(found)});
    check();
}

void EngineRunLog::forgetAwaited()
{
    m_awaited.clear();
    watch();
}

void EngineRunLog::check()
{
    for (qsizetype i = 0; i < m_awaited.size();) {
        const Awaited& awaited = m_awaited.at(i);
        QFile log;
        std::optional<QString> reason;
        // Read as the engine writes it: never through a link.
        const int fd = ::open(QFile::encodeName(awaited.path).constData(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 && log.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            // A log that was cut down since the mark is read from its start.
            if (awaited.from <= log.size())
                log.seek(awaited.from);
            reason = EngineLog::reasonIn(log.readAll(), awaited.outputPath);
        } else if (fd >= 0)
            ::close(fd);
        if (!reason) {
            ++i;
            continue;
        }
        const std::function<void(const QString&)> found = awaited.found;
        m_awaited.removeAt(i);
        found(*reason);
    }
    watch();
}

// Follows the logs awaited: the file for what is appended, its folder for a log that is
// created or replaced when the engine cuts it down.
void EngineRunLog::watch()
{
    QStringList wanted;
    for (const Awaited& awaited : std::as_const(m_awaited)) {
        wanted << QFileInfo(awaited.path).absolutePath();
        if (QFileInfo::exists(awaited.path))
            wanted << awaited.path;
    }
    wanted.removeDuplicates();
    QStringList watched = m_watcher.files() + m_watcher.directories();
    for (const QString& path : std::as_const(watched)) {
        if (!wanted.contains(path))
            m_watcher.removePath(path);
    }
    watched = m_watcher.files() + m_watcher.directories();
    for (const QString& path : std::as_const(wanted)) {
        if (!watched.contains(path))
            m_watcher.addPath(path);
    }
}
