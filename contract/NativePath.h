// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <sys/stat.h>

// What the file system says about a path given as text (see NativeName), asked with the
// path's own bytes: Qt's file classes re-encode a path as UTF-8 and lose a name that is not.
namespace NativePath
{

// stat() of the path (through a link), nothing when it names nothing reachable.
std::optional<struct stat> status(const QString& path);
bool exists(const QString& path);
bool isFolder(const QString& path);
bool isPlainFile(const QString& path);

// The current folder, and path made absolute against it and cleaned (no "." or "..", no
// doubled or trailing separator); the file system is not asked whether it exists.
QString currentFolder();
QString absolute(const QString& path);
// The path with every link and "." or ".." resolved; empty when it names nothing.
QString canonical(const QString& path);

} // namespace NativePath
