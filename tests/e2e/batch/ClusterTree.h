// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the scheduler tests share: a tree of sources with awkward names, one long enough to
// be stopped mid-file and one truncated; the README's commands for a scheduler; and what
// every scheduler run must leave.
namespace ClusterTree
{

struct Tree {
    QString in;         // the folder the commands convert (-r --keep-tree)
    QString out;        // their output folder
    QString work;       // where the commands run
    QStringList good;   // sources that convert well, absolute
    QString truncated;  // a source cut short: its encoder ends without an error
    QString longSource; // long enough to be stopped while it converts
};

// Makes the tree below root; false when the media cannot be made.
bool make(const QString& root, Tree* tree);

// The output a source gets below out: its path below in, with the AVI extension.
QString outputOf(const Tree& tree, const QString& source);

// The lines of the README's indented command block that holds marker, with the README's
// example folders replaced by the tree's; empty when there is none.
QString readmeCommands(const QString& marker, const Tree& tree);

// The sources in the order the runs take them: by their paths' bytes.
QStringList sortedSources(const Tree& tree);

// Every file below folder (hidden ones too), as paths relative to it.
QStringList filesBelow(const QString& folder);

// What went wrong with the outputs, empty when: every good source has exactly one output,
// at its tree path, that ffprobe reads as long as its source; nothing else is there but
// what extra allows (relative paths); no hidden .partial file is left.
QString outputProblems(const Tree& tree, const QStringList& extra = {});

// The names of files that exist only if part of a source's name ran as a command.
QStringList injectedFiles(const Tree& tree);

// Runs a shell script in the tree's work folder with reelpress-batch on the PATH; false on
// timeout. Its output and exit status go to the arguments.
bool runShell(const Tree& tree, const QString& script, QByteArray* output, int* exitCode,
              const QStringList& environment = {}, int timeoutMs = 120000);

} // namespace ClusterTree
