// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "profiles/ProfileCatalogue.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the option lists hold, by the catalogue's rules: which entries a choice of output
// type or video format puts into each list, and which entry it selects. The window fills its
// lists with these changes; reelpress-batch chooses from the lists they make.

// The output type the window selects at start-up.
constexpr int kStartOutputType = ProfileCatalogue::Mp4;

// What a choice does to one list.
struct ListChange {
    bool refill = false; // the entries are replaced by `entries`; otherwise they stay
    QStringList entries;
    int selected = -1; // the entry selected afterwards; -1: the selection stays
};

// Choosing an output type; the video format list then stands at its default.
struct OutputTypeChange {
    ListChange formats;
    ListChange channels;
    ListChange sizes;
    ListChange bitrates;
    QString widthText;
    QString heightText;
    // The video format then fills the frame size and bitrate lists (an MP4 device format).
    bool videoFormatFills = false;
};

// Nothing outside the catalogue.
std::optional<OutputTypeChange> outputTypeChange(int outputType);

// Choosing a video format: only an MP4 device format refills the frame size and bitrate
// lists. Nothing when the choice changes no list.
struct VideoFormatChange {
    ListChange sizes;
    ListChange bitrates;
    QString widthText;
    QString heightText;
};

std::optional<VideoFormatChange> videoFormatChange(int outputType, int videoFormat);

// The lists the window shows once an output type and then a video format are chosen after
// start-up.
struct ProfileLists {
    QStringList formats;
    int formatDefault = 0;
    QStringList sizes; // none where the output type has no frame size
    int sizeDefault = -1;
    ProfileCatalogue::FrameSizeKind sizeKind = ProfileCatalogue::FrameSizeKind::None;
    QStringList bitrates;
    int bitrateDefault = 0;
    // 3GP has no bitrate list of its own: the window keeps the one it had, at start-up the
    // MP4 one.
    bool bitratesKept = false;
    QStringList channels;
    int channelDefault = 0;
    QString widthText;
    QString heightText;
};

// Nothing outside the catalogue.
std::optional<ProfileLists> profileLists(int outputType, int videoFormat);
