// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/FileTrust.h"

#include <sys/stat.h>
#include <unistd.h>

namespace FileTrust
{

// Judges the open descriptor by one fstat, in the order type, owner, write bits, so *why names the
// first rule broken; why must not be null and stays untouched on success.
bool isOwnPrivateFile(int fd, const QString& path, QString* why)
{
    struct stat st {
    };
    if (::fstat(fd, &st) != 0) {
        *why = QStringLiteral("%1 cannot be read").arg(path);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        *why = QStringLiteral("%1 is not a regular file").arg(path);
        return false;
    }
    if (st.st_uid != ::getuid()) {
        *why = QStringLiteral("%1 belongs to another user").arg(path);
        return false;
    }
    // Reading by others is allowed: mode 0644 passes, while 0664 and 0602 fail.
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        *why = QStringLiteral("%1 can be changed by other users").arg(path);
        return false;
    }
    return true;
}

} // namespace FileTrust
