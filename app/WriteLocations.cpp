// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WriteLocations.h"

#include "app/OptionKeys.h"
#include "contract/EngineProtocol.h"
#include "contract/WorkFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace WriteLocations
{

namespace
{

// The length is given so that the constant needs no strlen at compile time.
constexpr QLatin1String kUserSubfolder{EngineProtocol::kUserSubfolder,
                                       sizeof EngineProtocol::kUserSubfolder - 1};

// Joins folder and name whether or not folder already ends in a separator; the result has none at
// its end.
QString below(const QString& folder, QLatin1String name)
{
    return WorkFolders::withTrailingSeparator(folder) + name;
}

} // namespace

Places choose(const QString& programFolder, bool programFolderWritable, const UserFolders& user)
{
    // Plain joining works because programFolder ends in a separator.
    if (programFolderWritable)
        return {programFolder + OptionKeys::kFileName,
                programFolder + OptionKeys::kDefaultOutputFolder, programFolder};
    const QString videos = user.videos.isEmpty() ? user.home : user.videos;
    // below() puts the separator before the subfolder and the outer call the one after it:
    // "/home/u/.config" becomes "/home/u/.config/reelpress/" before the file name is added.
    return {WorkFolders::withTrailingSeparator(below(user.config, kUserSubfolder)) +
                OptionKeys::kFileName,
            below(videos, OptionKeys::kDefaultOutputFolder),
            WorkFolders::withTrailingSeparator(below(user.cache, kUserSubfolder))};
}

UserFolders userFolders()
{
    QString videos = QStandardPaths::writableLocation(QStandardPaths::MoviesLocation);
    // Qt names a Videos folder even where none exists. Clearing the name makes choose() fall back
    // to the home folder.
    if (!QFileInfo(videos).isDir())
        videos.clear();
    return {QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
            QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation), videos,
            QDir::homePath()};
}

bool isWritableFolder(const QString& folder)
{
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

Places forProgramFolder(const QString& programFolder)
{
    return choose(programFolder, isWritableFolder(programFolder), userFolders());
}

// The default output folder is not made here. The settings entry is a file, so its parent is made;
// the bitmap entry is a folder already.
void createFolders(const Places& places)
{
    QDir().mkpath(QFileInfo(places.settingsFile).path());
    QDir().mkpath(places.bitmapFolder);
}

} // namespace WriteLocations
