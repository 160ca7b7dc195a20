// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/EngineLog.h"

#include "contract/CommandLine.h"
#include "contract/NativeName.h"
#include "contract/OutputClaim.h"

namespace EngineLog
{
namespace
{

// Writes the entries of the run log as text and searches such text for the reason of a run. Both
// entry builders put each field through oneLine, so the blank line that ends an entry can come
// only from the builder itself. reasonIn relies on that to cut the text into entries, and on the
// same markers and the same escaping to recognise the lines inside them. A change to a marker or
// to the escaping has to keep both directions in step.
const QByteArray kEntryEnd("\n\n");
const QByteArray kNotRun("] not run: ");
const QByteArray kRan("ran: ");
const QByteArray kResult("result: ");

QString oneLine(QString text)
{
    return text.replace(QLatin1Char('\n'), QLatin1String("\\n"))
        .replace(QLatin1Char('\r'), QLatin1String("\\r"));
}

QString header(const QDateTime& when)
{
    return QLatin1Char('[') + when.toString(Qt::ISODate) + QLatin1Char(']');
}

} // namespace

// An empty argument is quoted because as a bare word it would vanish from the line and shift what
// follows. Line breaks are escaped after quoting, so the quotes still enclose the whole argument.
QString word(const QString& argument)
{
    static const QString kNeedQuotes = QStringLiteral(" \t\"\n\r");
    bool quote = argument.isEmpty();
    for (const QChar c : kNeedQuotes)
        quote = quote || argument.contains(c);
    if (!quote)
        return argument;
    return oneLine(NativeName::toText(CommandLine::quoteArgument(NativeName::toBytes(argument))));
}

QByteArray runEntry(const RunEntry& entry)
{
    QString text = header(entry.when) + QLatin1Char(' ') +
                   (entry.probe ? QStringLiteral("probe") : QStringLiteral("conversion")) +
                   QLatin1Char('\n');
    if (!entry.ran.isEmpty()) {
        QStringList words;
        for (const QString& argument : entry.ran)
            words << word(argument);
        text += QString::fromUtf8(kRan) + words.join(QLatin1Char(' ')) + QLatin1Char('\n');
    }
    if (!entry.source.isEmpty())
        text += QStringLiteral("source: ") + oneLine(entry.source) + QLatin1Char('\n');
    for (const QString& change : entry.adapted)
        text += QStringLiteral("adapted: ") + oneLine(change) + QLatin1Char('\n');
    text += QString::fromUtf8(kResult) + oneLine(entry.result) + QLatin1Char('\n');
    if (entry.encoderLines) {
        text += QStringLiteral("encoder's last lines:\n");
        // The indent keeps an encoder line that itself begins with "ran: " or "result: " from
        // being read as a field, and an empty one from ending the entry.
        for (const QByteArray& line : *entry.encoderLines)
            text += QStringLiteral("  ") + oneLine(NativeName::toText(line)) + QLatin1Char('\n');
    }
    // A log is read as UTF-8: a name's bytes that are none show escaped.
    return NativeName::shown(text).toUtf8() + '\n';
}

QByteArray notRunEntry(const QDateTime& when, const QString& problem)
{
    // The header already closes with "]", so the marker's own bracket is left off here; reasonIn
    // searches for the whole marker, bracket included.
    return NativeName::shown(header(when) + QString::fromUtf8(kNotRun.mid(1)) + oneLine(problem))
               .toUtf8() +
           kEntryEnd;
}

std::optional<QString> reasonIn(const QByteArray& entries, const QString& outputPath)
{
    // The output, or the claimed file that stood for it while it was written, is the last
    // word of what was run, as the log wrote it.
    const QByteArray output = NativeName::shown(oneLine(outputPath)).toUtf8();
    const QByteArray claimed =
        NativeName::shown(oneLine(OutputClaim::temporaryPathOf(outputPath))).toUtf8();
    qsizetype begin = 0;
    // Text after the last blank line is an entry still being written and is left alone. The 2 is
    // the length of kEntryEnd.
    for (qsizetype end; (end = entries.indexOf(kEntryEnd, begin)) >= 0; begin = end + 2) {
        const QList<QByteArray> lines = entries.mid(begin, end - begin).split('\n');
        // This entry names no output, so the first one met is the answer whatever outputPath is.
        if (const qsizetype notRun = lines.first().indexOf(kNotRun); notRun >= 0)
            return QString::fromUtf8(lines.first().mid(notRun + kNotRun.size()));
        // Set anew for each entry, so a result line counts only after a matching "ran: " line of
        // the same entry.
        bool ours = false;
        for (const QByteArray& line : lines) {
            if (line.startsWith(kRan)) {
                const QList<QByteArray> words =
                    CommandLine::splitCommandLine(line.mid(kRan.size()));
                ours = !words.isEmpty() && (words.last() == output || words.last() == claimed);
            } else if (ours && line.startsWith(kResult))
                return QString::fromUtf8(line.mid(kResult.size()));
        }
    }
    return std::nullopt;
}

} // namespace EngineLog
