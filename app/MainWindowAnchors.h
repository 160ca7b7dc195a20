// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/ControlPos.h"
#include "resources/ControlIds.h"

#include <array>

// The main window's controls that follow its right and bottom edges, in registration
// order. Every other control keeps its template place whatever the window's size.
struct AnchorRegistration {
    int controlId;
    quint32 flags;
};

namespace MainWindowAnchors
{

using F = CControlPos::AnchorFlag;
inline constexpr quint32 kGrow = F::ANCHOR_SIZE_X | F::ANCHOR_SIZE_Y;
inline constexpr quint32 kDown = F::ANCHOR_MOVE_Y;
inline constexpr quint32 kDownWiden = F::ANCHOR_MOVE_Y | F::ANCHOR_SIZE_X;
inline constexpr quint32 kDownRight = F::ANCHOR_MOVE_X | F::ANCHOR_MOVE_Y;

inline constexpr std::array<AnchorRegistration, 23> kRegistrations{{
    {ControlId::kFileList, kGrow},           // file list
    {ControlId::kOutputTypeLabel, kDown},    // "Output file type:"
    {ControlId::kOutputType, kDown},         // output type list
    {ControlId::kVideoFormatLabel, kDown},   // "Video Format:"
    {ControlId::kVideoFormat, kDown},        // video format list
    {ControlId::kQualityLabel, kDown},       // "Video Quality:"
    {ControlId::kChannelsLabel, kDown},      // "Audio Channel:"
    {ControlId::kFrameSizeLabel, kDown},     // "Frame Size:"
    {ControlId::kWidthLabel, kDown},         // "Width:"
    {ControlId::kHeightLabel, kDown},        // "Height:"
    {ControlId::kOutputFolderLabel, kDown},  // "Output Folder:"
    {ControlId::kQuality, kDown},            // bitrate list
    {ControlId::kFrameSize, kDown},          // frame size list
    {ControlId::kChannels, kDown},           // channel list
    {ControlId::kWidth, kDown},              // width edit
    {ControlId::kHeight, kDown},             // height edit
    {ControlId::kOptionsGroup, kDownWiden},  // group box
    {ControlId::kOutputFolder, kDownWiden},  // output folder edit
    {ControlId::kBrowseOutput, kDownRight},  // "..."
    {ControlId::kProgress, kDownWiden},      // progress bar
    {ControlId::kConvert, kDownRight},       // "Convert"
    {ControlId::kVendorAddress, kDownRight}, // web address
    {ControlId::kTime, kDown},               // time text
}};

} // namespace MainWindowAnchors
