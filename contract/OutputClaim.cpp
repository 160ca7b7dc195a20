// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/OutputClaim.h"

#include "contract/FailureReason.h"
#include "contract/NativeName.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The longest file name a folder holds, in bytes of the encoded name.
constexpr qsizetype kNameMax = NAME_MAX;
// What the scratch name adds to the temporary name: "." and eight hex digits.
constexpr qsizetype kScratchSuffix = 9;

QByteArray encoded(const QString& path)
{
    return NativeName::toBytes(path);
}

qsizetype nameBytes(const QString& path)
{
    return encoded(QFileInfo(path).fileName()).size();
}

bool isRefusal(int error)
{
    return error == EPERM || error == EACCES;
}

// renameat2's flags are not known to every file system (some network and FUSE ones).
bool isUnsupported(int error)
{
    return error == EINVAL || error == ENOSYS;
}

// An open file of this user's that is a plain file.
bool isOwnPlainFile(int descriptor)
{
    struct stat st {
    };
    return ::fstat(descriptor, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

bool sameFile(int descriptor, const QString& path)
{
    struct stat opened {
    };
    struct stat named {
    };
    return ::fstat(descriptor, &opened) == 0 && ::lstat(encoded(path).constData(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether name in folder is the file open as descriptor.
bool sameFileIn(int descriptor, int folder, const QByteArray& name)
{
    struct stat opened {
    };
    struct stat named {
    };
    return ::fstat(descriptor, &opened) == 0 &&
           ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           sameFile(opened, named);
}

// A plain file at path, opened without side effects (no device, pipe or link is opened).
int openPlainFile(const QString& path)
{
    struct stat st {
    };
    if (::lstat(encoded(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return -1;
    return ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
}

// Whether a live run keeps the plain file at path locked: an output it placed.
bool isLocked(const QString& path)
{
    const int descriptor = openPlainFile(path);
    if (descriptor < 0)
        return false;
    const bool locked = ::flock(descriptor, LOCK_SH | LOCK_NB) != 0;
    ::close(descriptor);
    return locked;
}

// A locked file under a random name beside path, to be linked to it whole.
int lockedScratchFile(const QString& path, QString* scratch)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        *scratch = path + QStringLiteral(".%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                                    QLatin1Char('0'));
        const int descriptor = ::open(encoded(*scratch).constData(),
                                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            ::flock(descriptor, LOCK_EX | LOCK_NB);
            return descriptor;
        }
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Removes what a killed run left at path: a plain file of this user that nobody locks.
bool removeLeftOver(const QString& path)
{
    const int descriptor =
        ::open(encoded(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno == ENOENT;
    bool removed = false;
    if (isOwnPlainFile(descriptor) && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0 &&
        sameFile(descriptor, path))
        removed = ::unlink(encoded(path).constData()) == 0;
    ::close(descriptor);
    return removed;
}

} // namespace

std::optional<SeenFile> SeenFile::at(const QString& path)
{
    const int descriptor = ::open(encoded(path).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    auto hold = std::shared_ptr<const int>(new int(descriptor), [](const int* held) {
        ::close(*held);
        delete held;
    });
    struct stat st {
    };
    if (::fstat(descriptor, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)))
        return std::nullopt;
    return SeenFile{quint64(st.st_dev), quint64(st.st_ino), std::move(hold)};
}

OutputClaim::~OutputClaim()
{
    release();
}

QString OutputClaim::temporaryPathOf(const QString& output)
{
    const QFileInfo info(output);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    QString stem = dot > 0 ? name.left(dot) : name;
    QString extension = dot > 0 ? name.mid(dot) : QString();
    const QString partial = QStringLiteral(".partial");
    const auto fits = [&](const QString& hidden) {
        return encoded(hidden).size() + kScratchSuffix <= kNameMax;
    };
    QString hidden = QLatin1Char('.') + stem + partial + extension;
    if (!fits(hidden)) {
        const QString mark =
            QLatin1Char('~') +
            QString::fromLatin1(
                QCryptographicHash::hash(encoded(name), QCryptographicHash::Sha1).toHex().left(8));
        if (!fits(QLatin1Char('.') + mark + partial + extension))
            extension.clear();
        while (!stem.isEmpty() && !fits(QLatin1Char('.') + stem + mark + partial + extension))
            stem.chop(stem.size() > 1 && stem.back().isLowSurrogate() ? 2 : 1);
        hidden = QLatin1Char('.') + stem + mark + partial + extension;
    }
    return info.path() + QLatin1Char('/') + hidden;
}

QString OutputClaim::numberedPath(const QString& output, int number)
{
    const qsizetype slash = output.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = output.lastIndexOf(QLatin1Char('.'));
    const qsizetype cut = dot > slash + 1 ? dot : output.size();
    return output.left(cut) + QStringLiteral(" (%1)").arg(number) + output.mid(cut);
}

QString OutputClaim::noFreeName(const QString& output)
{
    const QFileInfo info(output);
    return QStringLiteral("no free name for %1 in %2").arg(info.fileName(), info.path());
}

bool OutputClaim::isHeld(const QString& output)
{
    if (isLocked(output))
        return true;
    const QString temporary = temporaryPathOf(output);
    const int descriptor =
        ::open(encoded(temporary).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    // A name that cannot be looked at is not held: claiming it will say why it cannot be used.
    if (descriptor < 0)
        return errno != ENOENT && errno != ENAMETOOLONG && errno != ENOTDIR && errno != EACCES;
    const bool held = !isOwnPlainFile(descriptor) || ::flock(descriptor, LOCK_SH | LOCK_NB) != 0;
    ::close(descriptor);
    return held;
}

int OutputClaim::holdPlaced(const QString& output)
{
    const int descriptor = openPlainFile(output);
    if (descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

void OutputClaim::removeAbandoned(const QString& output)
{
    if (output.isEmpty())
        return;
    removeLeftOver(temporaryPathOf(output));
}

bool OutputClaim::take(const QString& output, QString* why)
{
    return take(output, SeenFile::at(output), why);
}

bool OutputClaim::take(const QString& output, std::optional<SeenFile> seen, QString* why)
{
    release();
    if (const qsizetype bytes = nameBytes(output); bytes > kNameMax) {
        *why = QStringLiteral("the output name %1 is too long: %2 bytes, where a file name may "
                              "have at most %3")
                   .arg(QFileInfo(output).fileName(), QString::number(bytes),
                        QString::number(kNameMax));
        return false;
    }
    const QString temporary = temporaryPathOf(output);
    // The folder the claim is made in, held: the claim is removed from it and only from it,
    // whatever takes the folder's name meanwhile.
    const QString folderPath = QFileInfo(temporary).path();
    const int folder = ::open(encoded(folderPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        *why = FailureReason::systemError(errno, output);
        return false;
    }
    // The claim appears under its name already locked: made and locked under a random name,
    // then linked, which fails when the name exists.
    QString scratch;
    const int descriptor = lockedScratchFile(temporary, &scratch);
    if (descriptor < 0) {
        *why = FailureReason::systemError(errno, output);
        ::close(folder);
        return false;
    }
    bool linked = false;
    int error = 0;
    for (int attempt = 0; attempt < 2 && !linked; ++attempt) {
        linked = ::link(encoded(scratch).constData(), encoded(temporary).constData()) == 0;
        error = linked ? 0 : errno;
        if (!linked && (error != EEXIST || !removeLeftOver(temporary)))
            break;
    }
    ::unlink(encoded(scratch).constData());
    const QByteArray name = encoded(QFileInfo(temporary).fileName());
    if (linked && !sameFileIn(descriptor, folder, name)) {
        // The name led elsewhere by the time it was linked: nothing is written there.
        if (sameFile(descriptor, temporary))
            ::unlink(encoded(temporary).constData());
        linked = false;
        *why = folderMoved(folderPath);
    } else if (!linked) {
        *why = error == EEXIST ? QStringLiteral("%1 is being written by another run").arg(output)
                               : FailureReason::systemError(error, output);
    }
    if (!linked) {
        ::close(descriptor);
        ::close(folder);
        return false;
    }
    m_output = output;
    m_temporary = temporary;
    m_descriptor = descriptor;
    m_folder = folder;
    m_name = name;
    m_seen = seen;
    m_placed.clear();
    m_around.clear();
    m_placedNumber = 0;
    return true;
}

bool OutputClaim::isStillOurs() const
{
    return holds() && m_placed.isEmpty() && sameFileIn(m_descriptor, m_folder, m_name);
}

// Whether the folder's name still leads to the folder the claim was made in.
bool OutputClaim::isFolderInPlace() const
{
    struct stat held {
    };
    struct stat named {
    };
    return ::fstat(m_folder, &held) == 0 &&
           ::stat(encoded(QFileInfo(m_temporary).path()).constData(), &named) == 0 &&
           sameFile(held, named);
}

QString OutputClaim::folderMoved(const QString& folder)
{
    return QStringLiteral("the output folder %1 was moved or replaced while the output was "
                          "being written; nothing was kept")
        .arg(folder);
}

bool OutputClaim::place(QString* why)
{
    if (!isStillOurs()) {
        *why = QStringLiteral("the file being written, %1, was moved or replaced").arg(m_temporary);
        release();
        return false;
    }
    if (!isFolderInPlace()) {
        *why = folderMoved(QFileInfo(m_temporary).path());
        release();
        return false;
    }
    for (int number = 1; number <= kMaxNumber; ++number) {
        const QString path = number == 1 ? m_output : numberedPath(m_output, number);
        if (number > 1 && (nameBytes(path) > kNameMax || isHeld(path)))
            continue;
        int error = 0;
        const Put put = putAt(path, number == 1 ? m_seen : std::nullopt, &error);
        if (put == Put::Failed) {
            *why = FailureReason::systemError(error, path);
            release();
            return false;
        }
        if (put == Put::Placed) {
            // The descriptor stays open, and so the output stays locked: a run that names its
            // output meanwhile names around it.
            m_placed = path;
            m_placedNumber = number;
            return true;
        }
        if (number == 1)
            m_around =
                put == Put::Refused
                    ? QStringLiteral("the folder %1 can be written, but it lets no one replace "
                                     "%2 but its owner")
                          .arg(QFileInfo(path).path(), QFileInfo(path).fileName())
                    : QStringLiteral("%1 took another file while this one was made")
                          .arg(QFileInfo(path).fileName());
    }
    *why = noFreeName(m_output);
    release();
    return false;
}

OutputClaim::Put OutputClaim::putAt(const QString& path, const std::optional<SeenFile>& seen,
                                    int* error)
{
    return seen ? exchangeWith(path, *seen, error) : putWhereFree(path, error);
}

// The name takes the output only where it holds nothing.
OutputClaim::Put OutputClaim::putWhereFree(const QString& path, int* error)
{
    const QByteArray from = encoded(m_temporary);
    const QByteArray to = encoded(path);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return Put::Placed;
    if (errno == EEXIST)
        return Put::Occupied;
    if (!isUnsupported(errno)) {
        *error = errno;
        return Put::Failed;
    }
    // A link, too, fails where the name exists.
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return Put::Placed;
    }
    if (errno == EEXIST)
        return Put::Occupied;
    *error = errno;
    return Put::Failed;
}

// The output and what the name holds change places; only the file seen there goes, anything
// else is put back.
OutputClaim::Put OutputClaim::exchangeWith(const QString& path, const SeenFile& seen, int* error)
{
    const QByteArray temporary = encoded(m_temporary);
    const QByteArray name = encoded(path);
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, name.constData(), RENAME_EXCHANGE) !=
        0) {
        if (errno == ENOENT)
            return putWhereFree(path, error);
        if (isUnsupported(errno))
            return moveAsideAndPut(path, seen, error);
        if (isRefusal(errno))
            return Put::Refused;
        *error = errno;
        return Put::Failed;
    }
    if (SeenFile::at(m_temporary) == seen) {
        ::unlink(temporary.constData());
        return Put::Placed;
    }
    if (::renameat2(AT_FDCWD, temporary.constData(), AT_FDCWD, name.constData(), RENAME_EXCHANGE) !=
        0) {
        *error = errno;
        return Put::Failed;
    }
    return Put::Occupied;
}

// Without an exchange: what the name holds is moved aside, removed when it is the file seen,
// and put back under its name otherwise.
OutputClaim::Put OutputClaim::moveAsideAndPut(const QString& path, const SeenFile& seen, int* error)
{
    const QByteArray aside = encoded(m_temporary + QStringLiteral(".old"));
    const QByteArray name = encoded(path);
    if (::rename(name.constData(), aside.constData()) != 0) {
        if (errno == ENOENT)
            return putWhereFree(path, error);
        if (isRefusal(errno))
            return Put::Refused;
        *error = errno;
        return Put::Failed;
    }
    if (SeenFile::at(NativeName::toText(aside)) == seen) {
        ::unlink(aside.constData());
        return putWhereFree(path, error);
    }
    if (::link(aside.constData(), name.constData()) == 0)
        ::unlink(aside.constData());
    return Put::Occupied;
}

void OutputClaim::release()
{
    if (!holds())
        return;
    if (isStillOurs())
        ::unlinkat(m_folder, m_name.constData(), 0);
    ::close(m_descriptor);
    m_descriptor = -1;
    ::close(m_folder);
    m_folder = -1;
}
