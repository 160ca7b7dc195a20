// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Words for a POSIX shell: a word of only safe characters as it is, any other in single
// quotes (a single quote inside written as '\'').
QString shellQuoted(const QString& word);
QString shellCommandLine(const QStringList& words);
