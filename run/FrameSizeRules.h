// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The rules a batch's width and height must pass before it starts, in the order they are
// checked: the message of the first rule they break, or a null text when they pass.
QString frameSizeRefusal(int width, int height);
