#pragma once

#include <QString>
#include <QStringList>

// Words for a POSIX shell: a word of only safe characters as it is, any other in single
// quotes (a single quote inside written as '\'').
QString shellQuoted(const QString& word);
QString shellCommandLine(const QStringList& words);
