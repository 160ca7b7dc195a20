// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/ControlIds.h"
#include "resources/DialogTemplate.h"

// The "Trim Video" dialog, in template (tab) order. IDs 1 and 2 are OK and Cancel.
const DialogTemplate& trimVideoTemplate()
{
    using K = ControlKind;
    constexpr int none = kNoControlId;
    static const DialogTemplate t{
        131,
        "Trim Video",
        239,
        97,
        // One control a line, in the template's columns.
        // clang-format off
        {
            {ControlId::kOk,         K::DefaultPushButton, "OK",                      171, 47, 50,  14, true, none, {}},
            {ControlId::kCancel,     K::PushButton,        "Cancel",                  171, 67, 50,  14, true, none, {}},
            {ControlId::kTrimFile,   K::Label,             "Static",                  11,  8,  221, 9,  true, none, {}},
            {ControlId::kTrimLength, K::Label,             "Source Length: 00:00:00", 11,  23, 117, 9,  true, none, {}},
            {none,                   K::Label,             "Set Start Time:",         28,  48, 56,  10, true, ControlId::kTrimStart, {}},
            {ControlId::kTrimStart,  K::Edit,              "",                        97,  46, 59,  13, true, none, {}},
            {none,                   K::Label,             "Set End Time:",           28,  68, 58,  9,  true, ControlId::kTrimEnd, {}},
            {ControlId::kTrimEnd,    K::Edit,              "",                        97,  67, 59,  13, true, none, {}},
            {ControlId::kTrimAll,    K::PushButton,        "All",                     171, 25, 50,  14, true, none, {}},
        }};
    // clang-format on
    return t;
}
