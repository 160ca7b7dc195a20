// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncoderHold.h"

#include "contract/FailureReason.h"
#include "contract/NativeName.h"

#include <QRandomGenerator>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Bounds the retries for a name that is already taken; any other failure of mkfifo ends open() at
// once.
constexpr int kNameAttempts = 8;

// Opening this name opens the same pipe anew, with a mode of its own, even after the pipe's own
// name is unlinked.
QByteArray descriptorPath(int descriptor)
{
    return "/proc/self/fd/" + QByteArray::number(descriptor);
}

} // namespace

EncoderHold::~EncoderHold()
{
    if (m_writer >= 0)
        ::close(m_writer);
}

// Tries random names until mkfifo makes a new pipe, then keeps only a writing end in m_writer.
// Each failure sets why and leaves m_writer negative, so isOpen() stays false. It expects that no
// pipe is held yet.
bool EncoderHold::open(const QString& folder, QString* why)
{
    const QByteArray base = NativeName::toBytes(folder) + "/.reelpress-hold-";
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QByteArray path =
            base + QByteArray::number(QRandomGenerator::global()->generate64(), 16);
        if (::mkfifo(path.constData(), 0600) != 0) {
            if (errno == EEXIST)
                continue;
            *why = FailureReason::systemError(errno, NativeName::toText(path));
            return false;
        }
        // The name is only the way in: whoever opens it later opens a name of nothing.
        const int reader = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        // Kept before unlink, which may overwrite errno.
        const int openError = errno;
        ::unlink(path.constData());
        if (reader < 0) {
            *why = FailureReason::systemError(openError, NativeName::toText(path));
            return false;
        }
        struct stat st {
        };
        // Checks what was really opened, since the name could have been replaced between mkfifo
        // and open.
        if (::fstat(reader, &st) != 0 || !S_ISFIFO(st.st_mode) || st.st_uid != ::geteuid()) {
            ::close(reader);
            *why = QStringLiteral("%1 is not this user's pipe").arg(NativeName::toText(path));
            return false;
        }
        // A writing end that counts no reader once this one is closed: the encoder's own
        // opening for writing then waits for one.
        m_writer = ::open(descriptorPath(reader).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        // The reader has to stay open until here: a nonblocking open for writing fails with ENXIO
        // while a pipe has no reader.
        const int writerError = errno;
        ::close(reader);
        if (m_writer < 0) {
            *why = FailureReason::systemError(writerError, NativeName::toText(path));
            return false;
        }
        return true;
    }
    *why = QStringLiteral("no free name for a pipe in %1").arg(folder);
    return false;
}

QByteArray EncoderHold::reportPath() const
{
    return descriptorPath(m_writer);
}

// Opens the reading end through m_writer before closing it, as the nameless pipe can only be
// reached by that descriptor. The new reader is what ends the encoder's wait. Returns -1 when the
// opening fails; the hold is over either way.
int EncoderHold::release()
{
    const int reader = ::open(reportPath().constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ::close(m_writer);
    m_writer = -1;
    return reader;
}
