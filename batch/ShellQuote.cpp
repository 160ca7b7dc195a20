// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ShellQuote.h"

#include <QRegularExpression>

// Builds a command line by quoting each word on its own and joining the results with spaces; an
// empty word fails the pattern and becomes ''.
QString shellQuoted(const QString& word)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_@%+:,./-]+$"));
    if (safe.match(word).hasMatch())
        return word;
    QString quoted = word;
    // The replacement closes the quotes, adds an escaped quote and opens them again: it's becomes
    // 'it'\''s'.
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString shellCommandLine(const QStringList& words)
{
    QStringList quoted;
    for (const QString& word : words)
        quoted << shellQuoted(word);
    return quoted.join(QLatin1Char(' '));
}
