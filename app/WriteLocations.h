// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the window keeps what it writes: the settings file, the default output folder and
// the probe bitmaps. A program folder this user can write holds all three, as a portable
// copy always has; an installed copy, whose folder belongs to the system, leaves them to
// the user's own folders instead.
namespace WriteLocations
{

// The user's folders that stand in for a program folder that cannot be written.
struct UserFolders {
    QString config; // $XDG_CONFIG_HOME, else ~/.config
    QString cache;  // $XDG_CACHE_HOME, else ~/.cache
    QString videos; // the Videos folder when it exists, else empty
    QString home;
};

struct Places {
    QString settingsFile;        // "option.ini"
    QString defaultOutputFolder; // "OutputMP4", without a trailing separator
    QString bitmapFolder;        // ends in kPathSeparator
};

// programFolder ends in kPathSeparator. Writable: everything beside the program. Otherwise
// the settings in <config>/reelpress/, the bitmaps in <cache>/reelpress/ and the default
// output folder in the Videos folder, or in the home folder when there is none.
Places choose(const QString& programFolder, bool programFolderWritable, const UserFolders& user);

// The user's folders as the environment and the platform name them.
UserFolders userFolders();

// True when this user may create files in folder. The system's own answer (access()), so a
// folder on a read-only mount is not writable, while root may write any other folder.
bool isWritableFolder(const QString& folder);

// The places for this program folder as it is now, for this user.
Places forProgramFolder(const QString& programFolder);

// Creates the folders of the settings file and of the bitmaps when they are missing.
void createFolders(const Places& places);

} // namespace WriteLocations
