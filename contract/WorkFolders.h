// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folders every path of the program is built on; each ends in kPathSeparator.
namespace WorkFolders
{

// The folder of the program file: the path cut before its last separator, which is
// then appended again (empty when the path has no separator).
QString programFolder(const QString& programFilePath);

// The user's documents folder (created when missing), else the temporary folder.
// The window and the engine both call this, so they agree on kodexx.ini and the work copy.
QString workFolder();

// Where the engine's log lives, for the window and the engine alike: the work folder beside a
// program folder this user can write (a portable copy), else $XDG_STATE_HOME/reelpress/
// (~/.local/state/reelpress/, created when missing), as for an installed copy.
QString runLogFolder(const QString& programFolder);

// $XDG_STATE_HOME/reelpress/ (~/.local/state/reelpress/, created when missing): what this user's
// programs keep between runs, where no cleaner of runtime or temporary folders reaches.
QString stateFolder();

// Appends kPathSeparator unless the text already ends in one.
QString withTrailingSeparator(const QString& path);

} // namespace WorkFolders
