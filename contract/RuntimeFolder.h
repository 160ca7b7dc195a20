// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The private folder that holds the channel sockets: $XDG_RUNTIME_DIR/reelpress, or
// <temp>/reelpress-<uid>, or when another user holds that name, the first of
// <temp>/reelpress-<uid>-1, -2, ... that is this user's. It is created with mode 0700; a folder
// open to group or others is refused, and nothing is sent or accepted there.
namespace RuntimeFolder
{

// The folder path, or an empty string with *error set when it cannot be used.
QString path(QString* error = nullptr);

} // namespace RuntimeFolder
