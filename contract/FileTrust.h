#pragma once

#include <QString>

// The engine runs what the hand-off file names. When the work folder is a shared one (the
// temporary folder, without a documents folder), another user could have placed the
// hand-off file or the encoder there, so both must belong to this user (the encoder may
// also be a system program owned by root) and must not be writable by everyone.
namespace FileTrust
{

// True when path is a file of this user (or, with allowRoot, of root) that not everyone
// can change; otherwise false with *why set.
bool isTrusted(const QString& path, bool allowRoot, QString* why);

} // namespace FileTrust
