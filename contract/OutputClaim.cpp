#include "contract/OutputClaim.h"

#include "contract/FailureReason.h"
#include "contract/NativeName.h"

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
    return NativeName::toBytes(path);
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
    // The claim appears under its name already locked: made and locked under a random name,
    // then linked, which fails when the name exists.
    QString scratch;
    const int descriptor = lockedScratchFile(temporary, &scratch);
    if (descriptor < 0) {
        *why = FailureReason::systemError(errno, output);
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
    if (!linked) {
        ::close(descriptor);
        *why = error == EEXIST ? QStringLiteral("%1 is being written by another run").arg(output)
                               : FailureReason::systemError(error, output);
        return false;
    }
    m_output = output;
    m_temporary = temporary;
    m_descriptor = descriptor;
    return true;
}

bool OutputClaim::isStillOurs() const
{
    return holds() && sameFile(m_descriptor, m_temporary);
}

bool OutputClaim::place(QString* why)
{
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
    ::close(m_descriptor);
    m_descriptor = -1;
    return true;
}

void OutputClaim::release()
{
    if (!holds())
        return;
    if (isStillOurs())
        ::unlink(encoded(m_temporary).constData());
    ::close(m_descriptor);
    m_descriptor = -1;
}
