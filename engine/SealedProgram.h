// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/OpenedFile.h"

#include <QByteArray>
#include <QString>

// A program held in an anonymous memory file, sealed against any change once written: there is
// no file on disk to leave behind, for anyone to change, or for a mount that forbids programs
// to refuse. Owner-only and runnable, like a work copy.
namespace SealedProgram
{

// The bytes as a sealed program; name is what /proc shows for the memory file. Not open, with
// *why set, when the system gives no such file.
OpenedFile fromBytes(const QByteArray& bytes, const char* name, QString* why);

// The bytes of an open file, read through its descriptor, as a sealed program.
OpenedFile copyOf(const OpenedFile& file, const char* name, QString* why);

// True for a file sealed against writing.
bool isSealed(const OpenedFile& file);

// True when the file lies on a file system that does not allow programs to run.
bool onNoexecMount(const OpenedFile& file);

} // namespace SealedProgram
