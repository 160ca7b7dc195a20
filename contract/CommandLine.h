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

} // namespace CommandLine
