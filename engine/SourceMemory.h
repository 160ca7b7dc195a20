// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/OptionAdaptation.h"

#include <QByteArray>
#include <QString>
#include <optional>

// What earlier runs learned of a source file (its picture size, frame rate and sample aspect),
// so that a conversion need not start the encoder once more just to read them: the window
// probes every source before it converts it. Kept in a file in the private runtime folder,
// one source a line, valid for as long as the source file stays the same.
namespace SourceMemory
{

inline constexpr qsizetype kKeptSources = 500;

// What identifies one source file: a digest of its path, size and change time.
QByteArray sourceKey(const QString& sourcePath);

// The facts remembered under key in the memory's text; nothing when none are.
std::optional<OptionAdaptation::SourceFacts> recall(const QByteArray& memory,
                                                    const QByteArray& key);
// The memory's text with the facts under key as its newest line, at most kKeptSources lines.
QByteArray remembered(const QByteArray& memory, const QByteArray& key,
                      const OptionAdaptation::SourceFacts& facts);

// The same, on the memory file in runtimeFolder.
std::optional<OptionAdaptation::SourceFacts> recallFile(const QString& runtimeFolder,
                                                        const QString& sourcePath);
void rememberFile(const QString& runtimeFolder, const QString& sourcePath,
                  const OptionAdaptation::SourceFacts& facts);

} // namespace SourceMemory
