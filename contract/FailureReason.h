// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

// Why a job failed, told the same way by the engine's log (and so the window's Failed row)
// and by reelpress-batch: the system's error for the output in the user's words, the
// encoder's own last error, the user's paths in place of the names the encoder was given
// (descriptors, temporary files), and then our short summary of what the run came to.
namespace FailureReason
{

// How the encoder rates a line of its log: by its level tag ("[error] ...", which it prints
// when run with "-loglevel level+info"), or, for an untagged line, by its words. Statistics
// and progress lines ("Qavg: ...", "frame= ...", "size= ...") are notes.
enum class Weight { Note, Warning, Error };

struct EncoderLine {
    Weight weight = Weight::Note;
    QByteArray line;    // without the level tag, as the encoder prints it untagged
    QByteArray message; // without the component ("[aac @ 0x...] ") either
    // The line began one of the encoder's messages: it carried a level tag. An untagged
    // line of a tagged log continues a message, such as a metadata value's line break.
    bool levelTagged = false;
};

EncoderLine readLine(const QByteArray& raw);

// The encoder's last word on a run, from its log lines in order: its last error. Warnings
// are left out: they are mostly advice about options, not why a run failed.
class LastWord
{
public:
    void addLine(const QByteArray& raw);
    QByteArray text() const { return m_error; }
    // An error said the output could not be written whole (a write, its trailer, closing).
    bool outputWriteFailed() const { return m_writeFailed; }

private:
    QByteArray m_error;
    bool m_writeFailed = false;
};

// The system's error for an output in the user's words, naming its folder or the file.
QString systemError(int errnum, const QString& outputPath);

// Below this much free space, a failed write is taken for a full device.
inline constexpr qint64 kNearlyFullBytes = 64 * 1024;

struct Facts {
    QByteArray encoderWord;          // LastWord::text()
    int folderError = 0;             // errno of the output's folder (not writable, missing)
    std::optional<qint64> freeBytes; // free space where the output goes
    QString outputPath;              // as the user named it
    QString sourcePath;              // as the user named it
    // Names the encoder was given, and the user's paths they stand for.
    QList<QPair<QString, QString>> names;
    QString summary;  // what the run came to, e.g. "the encoder reported an error"
    QString measured; // what was measured, may be empty
};

// Text with the user's paths in place of the names the encoder was given: the given names,
// then any descriptor name (/proc/self/fd/N, pipe:N), which can only be the source.
QString inUserPaths(QString text, const Facts& facts);

// "<system error>; <encoder's error> (<summary>: <measured>)"; without a cause, the summary
// with the measures in parentheses.
QString reason(const Facts& facts);

} // namespace FailureReason
