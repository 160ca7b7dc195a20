// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <optional>

// What the window and the engine say to each other: the hand-off file's names and the
// one-line messages of the channel ("1224 <wParam> <lParam>\n", a Message's code and value).
namespace EngineProtocol
{

inline constexpr int WM_ENGINE = 1224;
inline constexpr int ENGINE_STOP = 7001;
inline constexpr int ENGINE_PROGRESS = 7002;
inline constexpr int ENGINE_DONE = 7003;
// Sent just before a conversion's ENGINE_DONE when its output was put under another name than
// the command's, because that name held another file by then: the value is the number of the
// name it took (OutputClaim::numberedPath).
inline constexpr int ENGINE_PLACED = 7004;

inline constexpr char kHandOffFile[] = "kodexx.ini";
inline constexpr char kHandOffSection[] = "Command";
inline constexpr char kHandOffWindowKey[] = "W";
inline constexpr char kHandOffCommandKey[] = "C";
inline constexpr char kHandOffModeKey[] = "M";
// The engine's run log beside the hand-off file: one entry per run, written after its end.
inline constexpr char kRunLogFile[] = "kodex.log";
// The encoder's work copy in the work folder, and the stored image beside the programs that it
// is made from: one name for both.
inline constexpr char kEncoderWorkCopy[] = "mp22.dll";
// Below the user's own folders, for what a copy in a folder it cannot write keeps there.
inline constexpr char kUserSubfolder[] = "reelpress";
inline constexpr char kStopEndpoint[] = "kodex2";
inline constexpr char kStopAnswer[] = "ok";
inline constexpr char kEngineProgram[] = "kodex";

// The end value the window records for a run whose engine never ended it: a failure.
inline constexpr int kRunFailed = -1;

// The longest encoded command ("C") the engine takes; a longer one is refused, not cut.
inline constexpr qsizetype kMaxEncodedCommand = qsizetype(1) << 20;

// A probe's encoder is ended after this long, and the probe fails; the window gives the
// whole probe run (the engine's start and end included) the longer bound.
inline constexpr int kProbeEncoderBoundMs = 20000;
inline constexpr int kProbeRunBoundMs = 30000;

// Longest channel line accepted; anything longer is dropped whole.
inline constexpr qsizetype kMaxLineLength = 256;

// One message of the channel: its code (ENGINE_PROGRESS, ENGINE_PLACED, ENGINE_DONE,
// ENGINE_STOP) and the value it carries (seconds converted, the name's number, the end value).
struct Message {
    int code = 0;
    int value = 0;
    bool operator==(const Message& o) const { return code == o.code && value == o.value; }
    bool operator!=(const Message& o) const { return !(*this == o); }
};

QByteArray formatMessage(const Message& message);
// A well-formed "1224 <w> <l>" line (without its line end), else nothing.
std::optional<Message> parseMessage(const QByteArray& line);

// Name of the window's socket in the runtime folder for the hand-off key "W".
QByteArray windowEndpointName(int windowNumber);

// Window numbers are the window's process id plus a multiple of this span (process ids stay
// below 2^22 on Linux), so a number never meets another process's numbers.
inline constexpr qint64 kProcessIdSpan = qint64(1) << 22;
// The process that holds the window with this number.
inline qint64 windowProcess(int windowNumber)
{
    return windowNumber % kProcessIdSpan;
}

} // namespace EngineProtocol

// Splits a byte stream into lines. Partial input waits in the buffer for its end; a line
// longer than the limit is dropped up to its end, so a peer cannot grow the buffer.
class LineBuffer
{
public:
    explicit LineBuffer(qsizetype maxLineLength = EngineProtocol::kMaxLineLength)
        : m_maxLineLength(maxLineLength)
    {
    }

    // Complete lines in the input so far, without "\n" or "\r\n".
    QList<QByteArray> feed(const QByteArray& bytes);
    // Bytes of an unfinished line waiting for its end.
    const QByteArray& pending() const { return m_pending; }

private:
    qsizetype m_maxLineLength;
    QByteArray m_pending;
    bool m_discarding = false;
};
