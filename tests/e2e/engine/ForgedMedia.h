// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Downloaded files whose metadata poses as the encoder's own facts, for the tests of both
// programs: lines shaped as the encoder prints a length or a picture size, behind a line
// break in a key.
namespace ForgedMedia
{

// A copy of source whose metadata holds a key with line breaks and the given lines.
bool make(const QString& source, const QString& forged, const QString& lines);
// The forged lines, each a row of a test's data table in its column "lines".
void addRows();

} // namespace ForgedMedia
