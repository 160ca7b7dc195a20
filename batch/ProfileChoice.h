#pragma once

#include "profiles/ConversionSettings.h"
#include "profiles/ProfileCatalogue.h"

#include <QString>
#include <QStringList>
#include <optional>

// The profile a command line chooses, in the catalogue's own names; whatever is left out is
// what the window selects by itself (at start-up: MP4, "iPod (MPEG4)" with its defaults).
struct ProfileChoice {
    QString type;
    QString format;
    QString size; // an entry, or WxH for "Custom..."
    QString channels;
    // A position of the quality slider, from 0: the index of a bitrate entry; a position past
    // the end of the list means its highest bitrate.
    std::optional<int> quality;
    std::optional<int> bitrate; // kbit/s, an entry of the bitrate list
};

// The lists the window shows once an output type and a video format are chosen.
struct ProfileLists {
    QStringList formats;
    int formatDefault = 0;
    QStringList sizes;
    int sizeDefault = -1;
    ProfileCatalogue::FrameSizeKind sizeKind = ProfileCatalogue::FrameSizeKind::None;
    QStringList bitrates;
    int bitrateDefault = 0;
    // 3GP has no bitrate list of its own: the window keeps the one it had, at start-up the
    // MP4 one, so any bitrate of the catalogue can be chosen.
    bool bitratesKept = false;
    QStringList channels;
    int channelDefault = 0;
    QString widthText;
    QString heightText;
};

// Nothing outside the catalogue.
std::optional<ProfileLists> profileLists(int outputType, int videoFormat);

// Every entry of every bitrate list, without repeats, smallest first.
QStringList everyBitrateEntry();

struct ResolvedProfile {
    ConversionSettings settings;
    QString error; // what is wrong with the choice; settings are meaningless then
};

// The settings the window's lists hold for the choice; refused as the window's Convert
// refuses a width or height it cannot take.
ResolvedProfile resolveProfile(const ProfileChoice& choice);
