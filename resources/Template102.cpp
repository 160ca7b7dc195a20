// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "profiles/ProfileCatalogue.h"
#include "resources/ControlIds.h"
#include "resources/DialogTemplate.h"

namespace
{
// Supplies the main window's layout as a table that createControls turns into widgets, one per
// row. The row order carries meaning three times over: widgets are created and so tabbed through
// in it, screen readers meet them in it, and earlier rows are stacked on top of later ones. Moving
// a row therefore changes behaviour even when its coordinates stay the same. Labels refer to their
// controls by ID, not by position, so a label can stand before or after the control it names.
constexpr bool shown = true;
// A hidden control is still created and can be found by its ID. createControls marks it as
// explicitly hidden, so showing the window does not reveal it.
constexpr bool hidden = false;
// Serves two columns. As an ID it leaves a control without a number or object name of its own; as
// a buddy it means the control names no other.
constexpr int none = kNoControlId;
// Text of the label whose ID has the same name in ControlId. The table stores only a pointer to
// it, so the characters must live as long as the table, as this array does.
constexpr char kVendorAddress[] = "https://reelpress.example.org/";
} // namespace

// The main window "Reelpress 3.0", in template (tab) order.
const DialogTemplate& mainWindowTemplate()
{
    using K = ControlKind;
    // The entries of the output type list; their index is the output type.
    const QStringList& outputTypes = ProfileCatalogue::outputTypeNames();
    // Built on the first call and kept for the rest of the run, so the output type names are those
    // of that call. The size is in dialog units: 410 by 366 becomes 615 by 595 pixels. A
    // drop-down's height is its open list's; createControls gives the closed box 21 pixels
    // instead. The options group is a sibling of the controls it frames and lies over those listed
    // after it, which still get their clicks because the builder makes the group transparent to
    // the mouse. Original and Custom exclude each other because they share a parent.
    static const DialogTemplate t{
        102,
        "Reelpress 3.0",
        410,
        366,
        // One control a line, in the template's columns.
        // clang-format off
        {
            {ControlId::kAdd,               K::PushButton,    "&Add",              8,   137, 53,  16,  shown,  none, {}},
            {ControlId::kRemove,            K::PushButton,    "&Remove",           65,  137, 53,  16,  shown,  none, {}},
            {ControlId::kClear,             K::PushButton,    "&Clear",            122, 137, 53,  16,  shown,  none, {}},
            {ControlId::kEdit,              K::PushButton,    "Edit",              179, 137, 57,  16,  shown,  none, {}},
            {ControlId::kFileList,          K::ListView,      "",                  7,   6,   392, 121, shown,  none, {}},
            {ControlId::kOutputFolderLabel, K::Label,         "Output Folder:",    18,  172, 64,  10,  shown,  ControlId::kOutputFolder, {}},
            {ControlId::kOutputFolder,      K::Edit,          "",                  84,  170, 239, 13,  shown,  none, {}},
            {ControlId::kBrowseOutput,      K::PushButton,    "...",               329, 169, 21,  14,  shown,  none, {}},
            {ControlId::kProgress,          K::ProgressBar,   "",                  47,  292, 68,  8,   hidden, none, {}},
            {ControlId::kConvert,           K::PushButton,    "Convert",           334, 137, 65,  16,  shown,  none, {}},
            {ControlId::kVendorAddress,     K::CenteredLabel, kVendorAddress,      299, 294, 104, 10,  hidden, none, {}},
            {ControlId::kOptionsGroup,      K::GroupBox,      "",                  7,   158, 395, 85,  shown,  none, {}},
            {ControlId::kQualityLabel,      K::Label,         "Video Quality:",    3,   348, 55,  10,  hidden, ControlId::kQuality, {}},
            {ControlId::kQuality,           K::DropDownList,  "",                  64,  348, 60,  165, shown,  none, {}},
            {ControlId::kFrameSizeLabel,    K::Label,         "Frame Size:",       153, 348, 40,  10,  hidden, ControlId::kFrameSize, {}},
            {ControlId::kFrameSize,         K::DropDownList,  "",                  81,  216, 90,  123, shown,  none, {}},
            {ControlId::kWidthLabel,        K::Label,         "Width:",            11,  310, 27,  9,   hidden, ControlId::kWidth, {}},
            {ControlId::kHeightLabel,       K::Label,         "Height:",           99,  311, 29,  9,   hidden, ControlId::kHeight, {}},
            {ControlId::kWidth,             K::DigitsEdit,    "",                  190, 217, 37,  12,  shown,  none, {}},
            {ControlId::kHeight,            K::DigitsEdit,    "",                  244, 217, 41,  12,  shown,  none, {}},
            {ControlId::kChannelsLabel,     K::Label,         "Audio Channel:",    269, 312, 54,  11,  hidden, ControlId::kChannels, {}},
            {ControlId::kChannels,          K::DropDownList,  "",                  326, 314, 79,  61,  hidden, none, {"Mono", "Stereo"}},
            {ControlId::kOutputType,        K::DropDownList,  "",                  79,  328, 80,  124, shown,  none, outputTypes},
            {ControlId::kOutputTypeLabel,   K::Label,         "Output file type:", 1,   326, 63,  10,  hidden, ControlId::kOutputType, {}},
            {ControlId::kVideoFormatLabel,  K::Label,         "Video Format:",     20,  196, 47,  9,   shown,  ControlId::kVideoFormat, {}},
            {ControlId::kVideoFormat,       K::DropDownList,  "",                  81,  194, 90,  158, shown,  none, {}},
            {ControlId::kDataTable,         K::ListView,      "",                  0,   289, 6,   6,   hidden, none, {}},
            {ControlId::kTime,              K::Label,         "00:00:00",          8,   289, 155, 11,  hidden, none, {}},
            {none,                          K::Label,         "Video Quality:",    183, 194, 48,  13,  shown,  ControlId::kQualitySlider, {}},
            {ControlId::kQualitySlider,     K::Trackbar,      "",                  269, 191, 90,  17,  shown,  none, {}},
            {ControlId::kHighestLabel,      K::Label,         "Highest",           361, 194, 29,  12,  shown,  none, {}},
            {ControlId::kLowestLabel,       K::Label,         "Lowest",            240, 194, 25,  13,  shown,  none, {}},
            {none,                          K::Label,         "Video Size:",       19,  217, 43,  13,  shown,  ControlId::kFrameSize, {}},
            {ControlId::kOriginalSize,      K::RadioButton,   "Original",          14,  278, 41,  10,  shown,  none, {}},
            {ControlId::kCustomSize,        K::RadioButton,   "Custom",            55,  276, 42,  10,  shown,  none, {}},
            {none,                          K::Label,         "x",                 232, 218, 9,   11,  shown,  none, {}},
            {ControlId::kLogo,              K::BitmapLabel,   ":/logo.png",        309, 214, 88,  23,  shown,  none, {}},
        }};
    // clang-format on
    return t;
}
