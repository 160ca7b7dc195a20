// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/NativePath.h"

#include "contract/NativeName.h"
#include "contract/PathSeparator.h"

#include <QDir>

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace NativePath
{

// Answers questions about paths through POSIX calls, passing names to and from them through
// NativeName. exists, isFolder and isPlainFile all rest on status, so a failed stat, whatever its
// cause, reads as a plain no, and a link is judged by its target.
std::optional<struct stat> status(const QString& path)
{
    struct stat st {
    };
    if (path.isEmpty() || ::stat(NativeName::toBytes(path).constData(), &st) != 0)
        return std::nullopt;
    return st;
}

bool exists(const QString& path)
{
    return status(path).has_value();
}

bool isFolder(const QString& path)
{
    const std::optional<struct stat> st = status(path);
    return st && S_ISDIR(st->st_mode);
}

bool isPlainFile(const QString& path)
{
    const std::optional<struct stat> st = status(path);
    return st && S_ISREG(st->st_mode);
}

QString currentFolder()
{
    // Given a null buffer, getcwd allocates the result itself, so it has to be released with free.
    const std::unique_ptr<char, decltype(&std::free)> folder(::getcwd(nullptr, 0), &std::free);
    return folder ? NativeName::toText(folder.get()) : QString();
}

QString absolute(const QString& path)
{
    // cleanPath works on the text alone: "/a/link/../b" becomes "/a/b" even where link leads to
    // another folder, unlike in canonical.
    if (path.startsWith(QLatin1Char(kPathSeparator)))
        return QDir::cleanPath(path);
    return QDir::cleanPath(currentFolder() + QLatin1Char(kPathSeparator) + path);
}

QString canonical(const QString& path)
{
    const std::unique_ptr<char, decltype(&std::free)> resolved(
        path.isEmpty() ? nullptr : ::realpath(NativeName::toBytes(path).constData(), nullptr),
        &std::free);
    return resolved ? NativeName::toText(resolved.get()) : QString();
}

} // namespace NativePath
