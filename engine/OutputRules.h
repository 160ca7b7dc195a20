// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/OpenedFile.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the encoder may write: a probe only a numbered bitmap where the window keeps them, a
// conversion any path that holds no other kind of file and is none of its sources.
namespace OutputRules
{

// True for "<n>.bmp" (decimal digits) in one of the folders, the name the window gives a
// probe's picture.
bool isProbeBitmap(const QString& path, const QStringList& folders);

// Why the encoder may not write path: a link, folder, pipe, device or socket there, or the
// run's source. Empty when it may.
QString refusal(const QString& path, const OpenedFile& source);

// What the system says of an output's folder after a run: why it cannot be written (an errno,
// 0 when it can) and its free space (nothing when unknown).
struct FolderState {
    int error = 0;
    std::optional<qint64> freeBytes;
};
FolderState folderState(const QString& outputPath);

} // namespace OutputRules
