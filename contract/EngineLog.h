// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The engine's run log, kodex.log in the work folder: the engine writes an entry per run, the
// window reads from it why a run failed. Entries end with a blank line. A run's entry names
// what it ran (the output last) and its result; a run that never started has only its header
// line with the problem. No field can break an entry: a line break in it is written "\n".
namespace EngineLog
{

struct RunEntry {
    QDateTime when;
    bool probe = false;
    QStringList ran;     // the encoder and its arguments; empty when it was not started
    QString source;      // what was learned of the source; empty when nothing was needed
    QStringList adapted; // one line per adapted option
    QString result;      // the outcome and what was measured
    // The encoder's last lines, for a run that failed.
    std::optional<QList<QByteArray>> encoderLines;
};

// An argument as the log shows it: bare, or quoted by the command-line rules when it is empty
// or holds a blank, a TAB, a quote or a line break.
QString word(const QString& argument);

QByteArray runEntry(const RunEntry& entry);
QByteArray notRunEntry(const QDateTime& when, const QString& problem);

// The reason in log text that begins at an entry: the result of the first complete entry whose
// run wrote outputPath (or the claimed file that stands for it while it is written), or the
// problem of an entry of a run that never started; nothing when no such entry is complete yet.
std::optional<QString> reasonIn(const QByteArray& entries, const QString& outputPath);

} // namespace EngineLog
