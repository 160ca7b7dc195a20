// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The engine runs what the hand-off file names, with the encoder work copy. When the work
// folder is a shared one (the temporary folder, without a documents folder), another user
// could have placed either there, so both must be regular files of this user that nobody
// else may change. The checks read an open file, so what was checked is what is used.
namespace FileTrust
{

// True when the open file fd, named path in the message, is a regular file of this user
// that neither group nor others may write; otherwise false with *why set.
bool isOwnPrivateFile(int fd, const QString& path, QString* why);

} // namespace FileTrust
