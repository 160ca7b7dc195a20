// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The output path of every source, named as the window names its batch: the source's base
// name with the output type's extension, in the output folder (ending in a separator); a
// name that is a source's, or an earlier output's, takes the next free " (n)"; a source
// with no free name left has an empty output.
QStringList plannedOutputs(const QStringList& sources, const QString& outputFolder, int outputType,
                           int videoFormat);

// The same, each source's output in its own folder (outputFolders: one per source, each
// ending in a separator); names are made distinct within a folder.
QStringList plannedOutputs(const QStringList& sources, const QStringList& outputFolders,
                           int outputType, int videoFormat);
