// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The sources a command line names: each file as given, and the .flv files of each folder
// (with their subfolders when recursive), folder by folder in name order. Paths are made
// absolute, and a file named twice, or once directly and once through a folder, counts once.
struct SourceFiles {
    QStringList files;
    // For each file, the folder argument it was found in (absolute); empty when named directly.
    QStringList roots;
    QStringList missing; // paths that name nothing
};

SourceFiles gatherSourceFiles(const QStringList& paths, bool recursive);
