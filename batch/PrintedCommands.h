// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The lines --print-commands prints for a scheduler to run.
namespace PrintedCommands
{

// The encoder's words (writing the output's hidden claimed name) as one line for a POSIX
// shell that renames that file onto the output only when the encoder succeeded: a stopped
// or failed command never leaves a short file under the output's name.
QString line(const QStringList& encoderWords, const QString& output);

// Why a file's line could not be one line of a list that ends each line with a line break;
// empty when it can.
QString lineBreakRefusal(const QString& source, const QString& output);

} // namespace PrintedCommands
