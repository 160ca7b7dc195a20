// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// How a command line names an entry of a catalogue list: by the entry itself, or by the part
// before its first " (" ("MP4" for "MP4 (iPod, iPhone, PSP, MP4 Player...)", "320x240" for
// "320x240 (Recommended)"), without regard to case, blanks or punctuation ("ipod-h264" for
// "iPod (H.264)").
namespace CatalogueNames
{

// A name as it is compared: letters and digits only, in lower case.
QString key(const QString& text);

// The short name of an entry: its part before " (", lower case.
QString shortName(const QString& entry);

struct Match {
    int index = -1;
    QString error; // when no entry, or more than one, answers the name
};

// The entry of list that name chooses; what names the list means is for the error text.
Match find(const QString& name, const QStringList& list, const QString& what);

} // namespace CatalogueNames
