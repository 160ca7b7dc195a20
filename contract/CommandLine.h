// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

// Command texts are split by the Windows command-line rules: blanks and TABs separate
// arguments, double quotes group, and a run of backslashes counts as an escape only
// when a double quote follows it.
namespace CommandLine
{

// The argument in double quotes. For a path without a double quote and without a
// trailing backslash this is exactly '"' + path + '"'; anything else is escaped so
// that splitCommandLine gives the argument back whole.
QByteArray quoteArgument(const QByteArray& argument);

QList<QByteArray> splitCommandLine(const QByteArray& commandText);

// The split with the text's layout: gaps[i] is the run of blanks and TABs before
// arguments[i], and the last gap the one after the last argument.
struct SplitText {
    QList<QByteArray> arguments;
    QList<QByteArray> gaps;
};
SplitText splitWithGaps(const QByteArray& commandText);

} // namespace CommandLine
