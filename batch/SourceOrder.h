// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/SourceFiles.h"

#include <QString>
#include <QStringList>
#include <optional>

// One task's part of the files: those whose place in the sorted order (from 1) is index
// modulo count.
struct Shard {
    int index = 1; // 1 to count
    int count = 1;
};

// "I/N" with 1 <= I <= N; nothing for anything else.
std::optional<Shard> parseShard(const QString& text);

// The files of a run and where each output goes.
struct PlannedFiles {
    QStringList sources;
    QStringList outputs;
    QList<UnusablePath> unusable;
    // For each source, the folder of its output below the output folder ("" at the top, else
    // ending in a separator): the source's folder relative to the folder it was found in.
    QStringList treeFolders;
};

// The sources in one order on every run and machine (their paths' bytes), named over that
// whole order (so a "(2)" stays with its source), then cut to the shard. Paths that name
// cannot be converted go to the first shard. outputFolder ends in a separator.
PlannedFiles planFiles(SourceFiles found, const QString& outputFolder, bool keepTree,
                       const std::optional<Shard>& shard, int outputType, int videoFormat);
