// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Makes the folders of a kept tree below the output folder, one at a time from the output
// folder's own descriptor, so that none is made through a link that leads out of it (a link
// that stays inside is followed).
// relative: "a/b/" (or empty); false, with why, when a folder cannot be made or reached.
bool makeTreeFolder(const QString& outputFolder, const QString& relative, QString* why);
