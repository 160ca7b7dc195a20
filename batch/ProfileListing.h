// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The catalogue as --list-profiles prints it: every output type with its formats, and for
// each format its sizes, bitrates and channel choices, defaults marked with "*", each with
// the short name the command line takes.
QString profileListing();
