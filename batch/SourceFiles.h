// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A path named, or found in a folder, that cannot be converted, and why.
struct UnusablePath {
    QString path;
    QString reason;

    bool operator==(const UnusablePath& other) const
    {
        return path == other.path && reason == other.reason;
    }
};

// The sources a command line names: each file as given, and the .flv files of each folder
// (with their subfolders when recursive), in the order of their paths' bytes. Paths are made
// absolute, and a file named twice, or once directly and once through a folder, counts once.
// Names are the file system's bytes (see NativeName): none is lost for not being UTF-8.
struct SourceFiles {
    QStringList files;
    // For each file, the folder argument it was found in (absolute); empty when named directly.
    QStringList roots;
    // What names nothing, is too long a path to open or is a folder that cannot be read: a
    // failed file of the run, never left out.
    QList<UnusablePath> unusable;
    // A folder named held subfolders that were not searched.
    bool subfoldersLeft = false;
};

SourceFiles gatherSourceFiles(const QStringList& paths, bool recursive);
