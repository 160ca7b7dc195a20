#include "contract/OutputClaim.h"

#include "contract/FailureReason.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QByteArray encoded(const QString& path)
{
    return QFile::encodeName(path);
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

OutputClaim::~OutputClaim()
{
    release();
}

QString OutputClaim::temporaryPathOf(const QString& output)
{
    const QFileInfo info(output);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return info.path() + QStringLiteral("/.") + stem + QStringLiteral(".partial") + extension;
}

bool OutputClaim::isHeld(const QString& output)
{
    const QString temporary = temporaryPathOf(output);
    const int descriptor =
        ::open(encoded(temporary).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return errno != ENOENT;
    const bool held = !isOwnPlainFile(descriptor) || ::flock(descriptor, LOCK_SH | LOCK_NB) != 0;
    ::close(descriptor);
    return held;
}

void OutputClaim::removeAbandoned(const QString& output)
{
    removeLeftOver(temporaryPathOf(output));
}

bool OutputClaim::take(const QString& output, QString* why)
{
    release();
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
    return true;
}

bool OutputClaim::isStillOurs() const
{
    return holds() && sameFileIn(m_descriptor, m_folder, m_name);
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
    if (holds() && !isFolderInPlace()) {
        *why = folderMoved(QFileInfo(m_temporary).path());
        release();
        return false;
    }
    if (!isStillOurs()) {
        *why = QStringLiteral("the file being written, %1, was moved or replaced").arg(m_temporary);
        release();
        return false;
    }
    if (::rename(encoded(m_temporary).constData(), encoded(m_output).constData()) != 0) {
        *why = FailureReason::systemError(errno, m_output);
        release();
        return false;
    }
    closeAll();
    return true;
}

void OutputClaim::release()
{
    if (!holds())
        return;
    if (isStillOurs())
        ::unlinkat(m_folder, m_name.constData(), 0);
    closeAll();
}

void OutputClaim::closeAll()
{
    ::close(m_descriptor);
    m_descriptor = -1;
    ::close(m_folder);
    m_folder = -1;
}
