// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SealedProgram.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace SealedProgram
{
namespace
{

// Reads errno, so it must run before any later call can change it: fromBytes() builds its message
// before it closes the descriptor.
QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    // One write may take only part of the data, so the loop moves on by what was taken. An
    // interrupted call is repeated, and a count of zero is a failure, or the loop might never end.
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

} // namespace

OpenedFile fromBytes(const QByteArray& bytes, const char* name, QString* why)
{
    const int fd = ::memfd_create(name, MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        *why = QStringLiteral("no memory file for the encoder: %1").arg(systemError());
        return {};
    }
    // Set only after the bytes are in, since F_SEAL_WRITE refuses later writes; F_SEAL_SEAL keeps
    // the set of seals itself from being changed.
    const int seals = F_SEAL_SEAL | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;
    if (!writeAll(fd, bytes.constData(), bytes.size()) || ::fchmod(fd, 0700) != 0 ||
        ::fcntl(fd, F_ADD_SEALS, seals) != 0) {
        *why = QStringLiteral("the encoder cannot be put in a memory file: %1").arg(systemError());
        ::close(fd);
        return {};
    }
    OpenedFile program;
    if (!program.adopt(fd, QString::fromLatin1(name), why))
        return {};
    return program;
}

OpenedFile copyOf(const OpenedFile& file, const char* name, QString* why)
{
    const qint64 size = file.status().st_size;
    QByteArray bytes(size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < size) {
        // pread leaves the descriptor's own file offset alone.
        const ssize_t got =
            ::pread(file.descriptor(), bytes.data() + done, size_t(size - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        // Zero means the file ended before its noted size: with 1000 bytes expected and 600 there,
        // the second read stops here, so uninitialized bytes are never sealed in.
        if (got <= 0) {
            *why = QStringLiteral("the encoder cannot be read whole");
            return {};
        }
        done += got;
    }
    return fromBytes(bytes, name, why);
}

bool isSealed(const OpenedFile& file)
{
    const int seals = ::fcntl(file.descriptor(), F_GET_SEALS);
    // The sign is tested first because the error value -1 has every bit set and would pass the
    // mask.
    return seals >= 0 && (seals & F_SEAL_WRITE) != 0;
}

bool onNoexecMount(const OpenedFile& file)
{
    struct statvfs fs {
    };
    return ::fstatvfs(file.descriptor(), &fs) == 0 && (fs.f_flag & ST_NOEXEC) != 0;
}

} // namespace SealedProgram
