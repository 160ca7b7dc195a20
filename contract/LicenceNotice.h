// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What both programs say after their version line: who holds the copyright and the licence,
// in the GNU form that help2man and users expect.
inline constexpr char kLicenceNotice[] =
    "Copyright (C) 2026 The Reelpress developers\n"
    "License GPL-3.0-or-later: GNU GPL version 3 or later "
    "<https://www.gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
