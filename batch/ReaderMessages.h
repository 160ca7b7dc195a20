// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <optional>

// What reelpress-batch and its reader say to each other, one datagram each way per file:
// a request names the work, its bound and the file's path as bytes; an answer tells how the
// reading of that file ended.
namespace ReaderMessages
{

enum class Work : char {
    Probe = 'p', // the length, the streams, a first video frame decoded
    Read = 'r',  // the streams read through to their last packet, nothing decoded
    // The source read for its facts and, where MP4 takes its streams as they are, copied
    // into MP4 at the descriptor passed along; bounded as a probe until the copying starts.
    Copy = 'c',
    // A copy that, its source read, waits to copy until Go: a run reads the next file while
    // it writes the current one.
    HeldCopy = 'h',
    Go = 'g',     // the held copy of that request may copy
    Cancel = 'x', // the reading of that request is no longer wanted
};

struct Request {
    quint32 id = 0;
    Work work = Work::Probe;
    int boundMs = 0;
    QByteArray path; // any bytes the file system holds

    bool operator==(const Request& o) const
    {
        return id == o.id && work == o.work && boundMs == o.boundMs && path == o.path;
    }
};

enum class Ending : char {
    Done = 'd',      // text: the facts
    Failed = 'f',    // text: the libraries' words on why
    Signalled = 's', // number: the signal that ended the reading
    TimedOut = 't',  // number: the bound in ms that passed
    Cancelled = 'c',
    NotOpened = 'o',  // number: the errno of opening the file
    NotRegular = 'n', // a pipe or a device would never end
    NotCopied = 'k',  // text: a copy's source facts; MP4 does not take its streams as they are
};

struct Answer {
    quint32 id = 0;
    Ending ending = Ending::Failed;
    int number = 0;
    QByteArray text;
    // A copy's source was read for its facts and the copying had started: whatever ended it
    // is the copy's, not the source's.
    bool copying = false;

    bool operator==(const Answer& o) const
    {
        return id == o.id && ending == o.ending && number == o.number && text == o.text &&
               copying == o.copying;
    }
};

QByteArray requestBytes(const Request& request);
std::optional<Request> parseRequest(const QByteArray& bytes);
QByteArray answerBytes(const Answer& answer);
std::optional<Answer> parseAnswer(const QByteArray& bytes);

// The largest datagram either side sends or takes.
inline constexpr int kMaxBytes = 64 * 1024;

// The bound of a reading through (an output's check, a copy once its source is read).
inline constexpr int kReadThroughBoundMs = 10 * 60 * 1000;

} // namespace ReaderMessages
