// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// The usable work copy of the stored encoder image.
namespace WorkCopy
{

// Deletes any old work copy, then writes the stored image unscrambled to workCopy as a
// new file that only the owner may read, write and run. A new file is created, never an
// existing one or a link reused, so nothing left at that path by someone else is written
// through. Returns false when there is no work copy afterwards (no stored image, folder
// not writable, short write); nothing is reported.
bool prepare(const QString& storedImage, const QString& workCopy);

// Leaves a work copy that holds exactly the stored image's usable bytes alone; one that is
// missing, changed or no longer a plain runnable file is prepared anew. Without a readable
// stored image, an existing work copy is kept as it is. False when there is no usable work
// copy afterwards.
bool ensure(const QString& storedImage, const QString& workCopy);

// The stored image's bytes as a work copy holds them; nothing when it cannot be read.
std::optional<QByteArray> usableBytes(const QString& storedImage);

} // namespace WorkCopy
