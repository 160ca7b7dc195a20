// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/CommandLine.h"

namespace CommandLine
{

QByteArray quoteArgument(const QByteArray& argument)
{
    QByteArray out;
    out.reserve(argument.size() + 2);
    out += '"';
    // Backslashes are held back until the next character shows how many to write: a\"b becomes
    // "a\\\"b", while the one in a\b stays single.
    qsizetype backslashes = 0;
    for (char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        if (c == '"') {
            // Backslashes before a quote double, and the quote itself is escaped.
            out.append(backslashes * 2 + 1, '\\');
            out += '"';
        } else {
            out.append(backslashes, '\\');
            out += c;
        }
        backslashes = 0;
    }
    // Backslashes before the closing quote double so they stay literal.
    out.append(backslashes * 2, '\\');
    out += '"';
    return out;
}

QList<QByteArray> splitCommandLine(const QByteArray& commandText)
{
    return splitWithGaps(commandText).arguments;
}

// One pass over the text. The gap list ends up one longer than the argument list: a, two blanks
// and "b c" give the arguments a and b c, and the gaps empty, two blanks, empty.
SplitText splitWithGaps(const QByteArray& commandText)
{
    QList<QByteArray> arguments;
    QList<QByteArray> gaps;
    QByteArray gap;
    QByteArray current;
    // Kept apart from whether current is empty, so that a bare "" still counts as an empty
    // argument.
    bool inArgument = false;
    bool inQuotes = false;
    const qsizetype n = commandText.size();
    for (qsizetype i = 0; i < n;) {
        const char c = commandText.at(i);
        // Only the first blank after an argument ends it; further ones just lengthen the gap.
        // Blanks inside quotes fall through and are copied.
        if (!inQuotes && (c == ' ' || c == '\t')) {
            if (inArgument)
                arguments.append(current);
            current.clear();
            inArgument = false;
            gap += c;
            ++i;
            continue;
        }
        if (!inArgument) {
            gaps.append(gap);
            gap.clear();
        }
        inArgument = true;
        if (c == '\\') {
            qsizetype run = 0;
            while (i < n && commandText.at(i) == '\\') {
                ++run;
                ++i;
            }
            if (i < n && commandText.at(i) == '"') {
                // Half the run stays. An odd run makes the quote literal, so three backslashes and
                // a quote give \"; after an even run the quote is left for the next turn, where it
                // opens or closes a group.
                current.append(run / 2, '\\');
                if (run % 2 == 1) {
                    current += '"';
                    ++i;
                }
            } else {
                current.append(run, '\\');
            }
            continue;
        }
        if (c == '"') {
            if (inQuotes && i + 1 < n && commandText.at(i + 1) == '"') {
                current += '"'; // "" inside quotes is a literal quote
                i += 2;
                continue;
            }
            // A quote does not end the argument: a"b c"d is the single argument ab cd.
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // The text may end inside open quotes; what was gathered still counts as an argument.
    if (inArgument)
        arguments.append(current);
    gaps.append(gap);
    return {arguments, gaps};
}

} // namespace CommandLine
