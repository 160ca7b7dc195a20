// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

// The engine's run log, as the window reads it: why a run that the engine reported as failed
// failed. The engine writes a run's entry just after its end report, so a reason is handed
// over once its entry is complete, at once or a moment later.
class EngineRunLog : public QObject
{
    Q_OBJECT

public:
    explicit EngineRunLog(QObject* parent = nullptr);

    // Where the next entry of the log at path will begin; taken before an engine launch.
    qint64 mark(const QString& path) const;

    // Calls found with the reason of the first entry after from (a mark) that tells of the
    // run writing outputPath, or of a run that never started, once that entry is complete.
    void awaitReason(const QString& path, qint64 from, const QString& outputPath,
                     std::function<void(const QString&)> found);
    // Forgets every reason still awaited.
    void forgetAwaited();

private:
    struct Awaited {
        QString path;
        qint64 from = 0;
        QString outputPath;
        std::function<void(const QString&)> found;
    };

    void check();
    void watch();

    QFileSystemWatcher m_watcher;
    QList<Awaited> m_awaited;
};
