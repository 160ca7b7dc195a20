// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/PrintedCommands.h"

#include "batch/ShellQuote.h"
#include "contract/OutputClaim.h"

namespace PrintedCommands
{

// Builds the shell text of a printed command, and the reason a name cannot be printed on one line.
QString line(const QStringList& encoderWords, const QString& output)
{
    // -f keeps mv from asking before it replaces a file, and -- lets a path begin with a dash.
    return shellCommandLine(encoderWords) + QStringLiteral(" && ") +
           shellCommandLine({QStringLiteral("mv"), QStringLiteral("-f"), QStringLiteral("--"),
                             OutputClaim::temporaryPathOf(output), output});
}

QString lineBreakRefusal(const QString& source, const QString& output)
{
    // The output counts too, since mv's half names it.
    if (!source.contains(QLatin1Char('\n')) && !output.contains(QLatin1Char('\n')))
        return QString();
    return QStringLiteral("its name holds a line break, which would end its command line "
                          "(--print0 separates the commands by NUL instead)");
}

} // namespace PrintedCommands
