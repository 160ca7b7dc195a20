// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QSocketNotifier;

// One connected local stream socket of the engine, on Qt Core alone (the engine starts
// faster without Qt Network): bytes out with a bounded wait, bytes in, and word when the
// peer hangs up.
class LocalStream : public QObject
{
    Q_OBJECT

public:
    // Takes over a connected socket.
    explicit LocalStream(int descriptor, QObject* parent = nullptr);
    ~LocalStream() override;

    // Connects to the socket at path, waiting at most timeoutMs; the descriptor, or -1
    // with *error set to the system's error number.
    static int connectTo(const QString& path, int timeoutMs, int* error);

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    // Sends all bytes, waiting at most timeoutMs for room; false when they did not all go.
    bool send(const QByteArray& bytes, int timeoutMs);
    // Hangs up; nothing is signalled after this.
    void close();

Q_SIGNALS:
    void received(const QByteArray& bytes);
    // The peer hung up.
    void closed();

private:
    void onReadable();

    int m_fd = -1;
    QSocketNotifier* m_notifier = nullptr;
};
