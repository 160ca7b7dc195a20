// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ReaderLink.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

using namespace ReaderMessages;

// Sends requests over the socket and keeps the caller's reply under the request's id until an
// answer with that id arrives. Taking the reply out of m_replies before calling it makes it run at
// most once. Failures found on this side are queued through answerSoon(), so they reach the caller
// by the same event loop as real answers. Once the socket ends, m_gone stops further sending and
// the open requests are answered as failed.
ReaderLink::ReaderLink(int socket, QObject* parent)
    : QObject(parent), m_socket(socket),
      m_notifier(std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read))
{
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &ReaderLink::onReadable);
}

ReaderLink::~ReaderLink()
{
    // The notifier watches the descriptor, so it goes before the descriptor is closed. Replies
    // still open are dropped uncalled.
    m_notifier.reset();
    ::close(m_socket);
}

quint32 ReaderLink::ask(Work work, const QByteArray& path, int boundMs, Reply reply, int passed)
{
    const quint32 id = m_nextId++;
    // Stored before sending, so that the failure paths below find it too.
    m_replies.insert(id, std::move(reply));
    if (m_gone) {
        answerSoon({id, Ending::Failed, 0, "the reader has ended"});
        return id;
    }
    const QByteArray bytes = requestBytes({id, work, boundMs, path});
    iovec part{const_cast<char*>(bytes.constData()), size_t(bytes.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message = {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    // SCM_RIGHTS makes the kernel give the receiver its own duplicate; the caller's descriptor
    // stays open and is still the caller's to close.
    if (passed >= 0) {
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&message);
        c->cmsg_level = SOL_SOCKET;
        c->cmsg_type = SCM_RIGHTS;
        c->cmsg_len = CMSG_LEN(sizeof(int));
        memcpy(CMSG_DATA(c), &passed, sizeof(int));
    }
    ssize_t sent;
    do {
        // MSG_NOSIGNAL turns a vanished reader into an EPIPE error instead of a SIGPIPE that would
        // end the program.
        sent = sendmsg(m_socket, &message, MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent < 0)
        answerSoon({id, Ending::Failed, 0, QByteArray(strerror(errno))});
    return id;
}

void ReaderLink::cancel(quint32 id)
{
    tell(id, Work::Cancel);
}

void ReaderLink::go(quint32 id)
{
    tell(id, Work::Go);
}

void ReaderLink::tell(quint32 id, Work work)
{
    if (!m_replies.contains(id) || m_gone)
        return;
    const QByteArray bytes = requestBytes({id, work, 0, QByteArray()});
    send(m_socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
}

void ReaderLink::answerSoon(const Answer& answer)
{
    QMetaObject::invokeMethod(
        this,
        [this, answer] {
            // A request can be failed twice, by its own send and then by failAll(); the second
            // take finds no reply and does nothing.
            if (Reply reply = m_replies.take(answer.id))
                reply(answer);
        },
        Qt::QueuedConnection);
}

void ReaderLink::onReadable()
{
    QByteArray bytes(kMaxBytes, Qt::Uninitialized);
    const ssize_t n = recv(m_socket, bytes.data(), size_t(bytes.size()), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (n <= 0)
        return failAll();
    bytes.truncate(n);
    const std::optional<Answer> answer = parseAnswer(bytes);
    if (!answer)
        return;
    if (Reply reply = m_replies.take(answer->id))
        reply(*answer);
}

void ReaderLink::failAll()
{
    m_gone = true;
    // A socket at its end stays readable, so the notifier would otherwise fire without pause.
    m_notifier->setEnabled(false);
    const QList<quint32> open = m_replies.keys();
    for (quint32 id : open)
        answerSoon({id, Ending::Failed, 0, "the reader has ended"});
}
