// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ReaderMessages.h"

#include <QList>

namespace ReaderMessages
{
namespace
{

// "<id> <letter> <number>[ <flag>]\n<rest>": the head's words, and the rest as it stands.
// An answer's head has a fourth word, 1 or 0, for whether a copy had started.
struct Head {
    quint32 id = 0;
    char letter = 0;
    int number = 0;
    bool flag = false;
    QByteArray rest;
};

// Refuses the whole message if any word of the head is off. "7 p 5000\n/a.avi", not flagged, gives
// id 7, letter p, number 5000 and the rest "/a.avi".
std::optional<Head> parseHead(const QByteArray& bytes, bool flagged)
{
    // Only the first newline ends the head, so a path or text may hold newlines of its own.
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    const QList<QByteArray> words = bytes.left(end).split(' ');
    // split() keeps empty words, so a doubled space is refused by the count. The length check also
    // makes sure there is a letter to take below.
    if (words.size() != (flagged ? 4 : 3) || words.at(1).size() != 1)
        return std::nullopt;
    Head head;
    bool idOk = false;
    bool numberOk = false;
    head.id = words.at(0).toUInt(&idOk);
    head.letter = words.at(1).at(0);
    head.number = words.at(2).toInt(&numberOk);
    if (!idOk || !numberOk)
        return std::nullopt;
    if (flagged) {
        if (words.at(3) != "0" && words.at(3) != "1")
            return std::nullopt;
        head.flag = words.at(3) == "1";
    }
    head.rest = bytes.mid(end + 1);
    return head;
}

// Leaves out the newline, because an answer puts its flag before it.
QByteArray headWords(quint32 id, char letter, int number)
{
    return QByteArray::number(id) + ' ' + letter + ' ' + QByteArray::number(number);
}

} // namespace

QByteArray requestBytes(const Request& request)
{
    return headWords(request.id, char(request.work), request.boundMs) + '\n' + request.path;
}

std::optional<Request> parseRequest(const QByteArray& bytes)
{
    const std::optional<Head> head = parseHead(bytes, false);
    if (!head)
        return std::nullopt;
    // The cast takes any character; the checks below let only known letters through.
    const Work work = Work(head->letter);
    const bool told = work == Work::Cancel || work == Work::Go; // about an open request
    if (!told && work != Work::Probe && work != Work::Read && work != Work::Copy &&
        work != Work::HeldCopy)
        return std::nullopt;
    // Cancel and Go refer to a request by its id and come with no path, as in "7 x 0\n"; the other
    // works need one.
    if (head->number < 0 || (!told && head->rest.isEmpty()))
        return std::nullopt;
    return Request{head->id, work, head->number, head->rest};
}

QByteArray answerBytes(const Answer& answer)
{
    // An answer with id 7, Done, number 0 and no copying begins "7 d 0 0\n", then its text.
    return headWords(answer.id, char(answer.ending), answer.number) +
           (answer.copying ? " 1\n" : " 0\n") + answer.text;
}

std::optional<Answer> parseAnswer(const QByteArray& bytes)
{
    const std::optional<Head> head = parseHead(bytes, true);
    if (!head)
        return std::nullopt;
    const Ending ending = Ending(head->letter);
    if (ending != Ending::Done && ending != Ending::Failed && ending != Ending::Signalled &&
        ending != Ending::TimedOut && ending != Ending::Cancelled && ending != Ending::NotOpened &&
        ending != Ending::NotRegular && ending != Ending::NotCopied)
        return std::nullopt;
    return Answer{head->id, ending, head->number, head->rest, head->flag};
}

} // namespace ReaderMessages
