// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QStringList>
#include <vector>

// A dialog template as data: every control with its numeric ID, kind, text, position and
// size in dialog units, as the window was designed. Widgets are made from it at fixed
// pixel positions (no layouts), so anchoring moves them exactly as designed.

enum class ControlKind {
    PushButton,
    DefaultPushButton,
    ListView,
    Label,
    CenteredLabel,
    Edit,
    DigitsEdit,
    ProgressBar,
    GroupBox,
    DropDownList,
    Trackbar,
    RadioButton,
    BitmapLabel,
};

inline constexpr int kNoControlId = -1;

struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, width, height; // dialog units
    bool visible;
    int buddyId;       // the control a label names, or kNoControlId
    QStringList items; // initial entries of a drop-down list
};

struct DialogTemplate {
    int id;
    const char* caption;
    int width, height; // dialog units
    std::vector<ControlTemplate> controls;
};

// 1 horizontal dialog unit = 1.5 px, 1 vertical unit = 1.625 px (base units 6 x 13).
QRect dialogUnitsToPixels(int x, int y, int width, int height);

// Visible height of a drop-down list's closed box; the template's height is the open list.
inline constexpr int kDropDownBoxHeightPx = 21;

const DialogTemplate& mainWindowTemplate(); // 102
const DialogTemplate& trimVideoTemplate();  // 131
