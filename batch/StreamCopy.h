// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "batch/MediaFacts.h"
#include "profiles/JobRow.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// MP4 "Same as source (no re-encoding)": H.264 video moves into the new container unchanged,
// AAC or MP3 sound too; any other sound is encoded to AAC at the source's rate and channels.
namespace StreamCopy
{

// The --list-profiles entry, and whether a --format name chooses it.
QString formatName();
bool isChosenBy(const QString& format);

// Why a source cannot be copied (its video is not H.264), with what to do instead; empty
// when it can.
QString refusal(const MediaFacts& source);

// Whether the source's sound (or none) goes into MP4 as it is.
bool copiesSound(const MediaFacts& source);

// The encoder's options after its own name: the copy of source into output, the part of the
// row (in whole seconds) when it is trimmed, which then starts at the key frame before it.
QList<QByteArray> options(const MediaFacts& source, const JobRow& row, const QString& sourcePath,
                          const QString& output);

} // namespace StreamCopy
