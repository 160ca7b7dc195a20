// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/ConversionSettings.h"
#include "profiles/ProfileCatalogue.h"
#include "profiles/ProfileLists.h"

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

// Every entry of every bitrate list, without repeats, smallest first.
QStringList everyBitrateEntry();

struct ResolvedProfile {
    ConversionSettings settings;
    QString error; // what is wrong with the choice; settings are meaningless then
};

// The settings the window's lists hold for the choice; refused as the window's Convert
// refuses a width or height it cannot take.
ResolvedProfile resolveProfile(const ProfileChoice& choice);
