// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/ReaderMessages.h"

#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>

// The program's side of its reader: requests out, each answer to the one who asked, in the
// event loop. A reader that is gone answers every open request as failed.
class ReaderLink : public QObject
{
    Q_OBJECT

public:
    using Reply = std::function<void(const ReaderMessages::Answer&)>;

    // socket: the program's end, as ReaderWorker::start() gives it; the link owns it.
    explicit ReaderLink(int socket, QObject* parent = nullptr);
    ~ReaderLink() override;

    // The reply comes from the event loop, never from within ask(). passed: a descriptor
    // the reader gets a copy of (a copy's output, an output read through), or -1.
    quint32 ask(ReaderMessages::Work work, const QByteArray& path, int boundMs, Reply reply,
                int passed = -1);
    // The reading ends at once; its reply says Cancelled.
    void cancel(quint32 id);
    // A held copy copies.
    void go(quint32 id);

private:
    void tell(quint32 id, ReaderMessages::Work work);
    void onReadable();
    void failAll();
    void answerSoon(const ReaderMessages::Answer& answer);

    int m_socket;
    quint32 m_nextId = 1;
    bool m_gone = false;
    QHash<quint32, Reply> m_replies;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
