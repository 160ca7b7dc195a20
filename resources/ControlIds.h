// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The numeric IDs of the controls of dialog templates 102 (main window) and 131 (Trim
// Video). Widgets carry them; anchoring, handlers and tests find controls by them.
namespace ControlId
{

// Template 102, the main window.
inline constexpr int kAdd = 1000;
inline constexpr int kRemove = 1001;
inline constexpr int kClear = 1002;
inline constexpr int kEdit = 1003;
inline constexpr int kFileList = 1004;
inline constexpr int kVideoFormat = 1006;
inline constexpr int kOutputFolder = 1007;
inline constexpr int kBrowseOutput = 1008;
inline constexpr int kProgress = 1009;
inline constexpr int kConvert = 1010;
inline constexpr int kWidth = 1017;
inline constexpr int kHeight = 1018;
inline constexpr int kVendorAddress = 1023;
inline constexpr int kQuality = 1037;
inline constexpr int kFrameSize = 1038;
inline constexpr int kChannels = 1041;
inline constexpr int kOutputType = 1042;
inline constexpr int kVideoFormatLabel = 1044;
inline constexpr int kDataTable = 1045;
inline constexpr int kTime = 1051;
inline constexpr int kOutputTypeLabel = 1052;
inline constexpr int kOptionsGroup = 1053;
inline constexpr int kQualityLabel = 1054;
inline constexpr int kChannelsLabel = 1055;
inline constexpr int kFrameSizeLabel = 1056;
inline constexpr int kWidthLabel = 1057;
inline constexpr int kHeightLabel = 1058;
inline constexpr int kOutputFolderLabel = 1059;
inline constexpr int kQualitySlider = 1066;
inline constexpr int kOriginalSize = 1068;
inline constexpr int kCustomSize = 1069;
inline constexpr int kLowestLabel = 1070;
inline constexpr int kHighestLabel = 1071;
inline constexpr int kLogo = 1072;

// Template 131, Trim Video.
inline constexpr int kOk = 1;
inline constexpr int kCancel = 2;
inline constexpr int kTrimFile = 1046;
inline constexpr int kTrimLength = 1047;
inline constexpr int kTrimStart = 1048;
inline constexpr int kTrimEnd = 1049;
inline constexpr int kTrimAll = 1050;

} // namespace ControlId
