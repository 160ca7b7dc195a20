// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLatin1String>
#include <array>

// The names and defaults of "option.ini".
namespace OptionKeys
{

inline constexpr QLatin1String kFileName{"option.ini"};

inline constexpr QLatin1String kOptions{"Options"};
inline constexpr QLatin1String kDirectory{"Directory"};
inline constexpr QLatin1String kHomepage{"Homepage"};

inline constexpr QLatin1String kStatus{"Status"};
inline constexpr QLatin1String kWidth{"Width"};
inline constexpr QLatin1String kHeight{"Height"};
inline constexpr int kDefaultWidth = 625;
inline constexpr int kDefaultHeight = 435;

// "w0" to "w4": the widths of the file list's columns.
inline constexpr std::array<QLatin1String, 5> kColumnWidthKeys{
    QLatin1String("w0"), QLatin1String("w1"), QLatin1String("w2"), QLatin1String("w3"),
    QLatin1String("w4")};
inline constexpr std::array<int, 5> kDefaultColumnWidths{251, 80, 80, 80, 80};

// The default output folder, when the settings name none.
inline constexpr QLatin1String kDefaultOutputFolder{"OutputMP4"};

} // namespace OptionKeys
