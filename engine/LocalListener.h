// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <sys/types.h>

class LocalStream;
class QSocketNotifier;

// The engine's listening local socket, on Qt Core alone. Its file is owner-only before
// anyone can connect, only peers of this user are taken (a link of the file elsewhere
// reaches it too), and the file is removed when the listener goes, if it is still its own.
class LocalListener : public QObject
{
    Q_OBJECT

public:
    explicit LocalListener(QObject* parent = nullptr);
    ~LocalListener() override;

    // Listens at path, where nothing may be; false with *error set otherwise.
    bool listen(const QString& path, QString* error);
    void close();
    // It listens, and the file at its path is still the one it made.
    bool holdsItsFile() const;

Q_SIGNALS:
    // A peer of this user connected; the stream is a child of the listener.
    void accepted(LocalStream* peer);

private:
    void onPending();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
    QString m_path;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};
