// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/HandOff.h"

#include "contract/CStringEntry.h"
#include "contract/EngineProtocol.h"
#include "contract/FileTrust.h"
#include "contract/LeadingNumber.h"
#include "contract/ProfileFile.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// A hand-off holds three short keys and the encoded command; anything far longer is no
// hand-off of ours.
constexpr qsizetype kMaxFileBytes = EngineProtocol::kMaxEncodedCommand + 4096;

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

HandOff parse(const QByteArray& contents)
{
    using namespace EngineProtocol;
    HandOff h;
    const QString section = QLatin1String(kHandOffSection);
    const auto value = [&](const char* key) {
        return ProfileFile::valueIn(contents, section, QLatin1String(key));
    };
    h.window = leadingDigits(QString::fromUtf8(value(kHandOffWindowKey).value_or(QByteArray())))
                   .value_or(0);
    if (h.window <= 0) {
        h.status = HandOff::Status::NoWindow;
        h.problem = QStringLiteral("the hand-off file names no window");
        return h;
    }
    h.status = HandOff::Status::Garbled;
    for (const char* key : {kHandOffWindowKey, kHandOffCommandKey, kHandOffModeKey}) {
        const QByteArray raw = value(key).value_or(QByteArray());
        if (raw.contains('\0') || raw.contains('\r') || raw.contains('\n')) {
            h.problem = QStringLiteral("a value of the hand-off file holds a NUL or a line break");
            return h;
        }
    }
    const QByteArray mode = value(kHandOffModeKey).value_or(QByteArray());
    if (mode != "0" && mode != "1") {
        h.problem = QStringLiteral("the hand-off file has no valid run mode");
        return h;
    }
    h.probe = mode == "1";
    const QByteArray encoded = value(kHandOffCommandKey).value_or(QByteArray());
    if (encoded.size() > kMaxEncodedCommand) {
        // Cut short, it would be some other command.
        h.problem = QStringLiteral("the command in the hand-off file is longer than %1 letters")
                        .arg(kMaxEncodedCommand);
        return h;
    }
    if (encoded.isEmpty() || !CStringEntry::Decode(encoded, &h.command) ||
        h.command.trimmed().isEmpty()) {
        h.problem = QStringLiteral("the command in the hand-off file cannot be decoded");
        return h;
    }
    // No program argument can hold a NUL: a word would be cut short there, and another
    // file named.
    if (h.command.contains('\0')) {
        h.problem = QStringLiteral("the command in the hand-off file holds a NUL");
        return h;
    }
    h.status = HandOff::Status::Read;
    return h;
}

HandOff readFile(const QString& path, FileIdentity* identity)
{
    HandOff h;
    const QByteArray native = QFile::encodeName(path);
    // Not through a link, and never waiting on a pipe put in its place.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ELOOP) {
            h.status = HandOff::Status::Untrusted;
            h.problem = QStringLiteral("the hand-off file %1 is a link").arg(path);
        } else {
            h.problem = errno == ENOENT ? QStringLiteral("no hand-off file %1").arg(path)
                                        : QStringLiteral("%1 cannot be read").arg(path);
        }
        return h;
    }
    QFile file;
    if (!FileTrust::isOwnPrivateFile(fd, path, &h.problem) ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        h.status = HandOff::Status::Untrusted;
        return h;
    }
    struct stat st {
    };
    ::fstat(fd, &st);
    // The window writes it owner-only; any other mode is not its writing.
    if ((st.st_mode & 07777) != 0600) {
        h.status = HandOff::Status::Untrusted;
        h.problem = QStringLiteral("the hand-off file %1 has mode %2, not 0600")
                        .arg(path)
                        .arg(st.st_mode & 07777, 4, 8, QLatin1Char('0'));
        return h;
    }
    *identity = {st.st_dev, st.st_ino};
    const QByteArray contents = file.read(kMaxFileBytes + 1);
    if (contents.size() > kMaxFileBytes) {
        // The window it names still hears why its job was refused.
        h.window = parse(contents.left(kMaxFileBytes)).window;
        h.status = h.window > 0 ? HandOff::Status::Garbled : HandOff::Status::NoWindow;
        h.problem = QStringLiteral("the hand-off file %1 is too long").arg(path);
        return h;
    }
    return parse(contents);
}

// The hand-off file as a private file of this user, created owner-only when missing. A
// link, a folder, a pipe or another user's file in its place is not written through.
bool preparePrivateFile(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    const int fd =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    struct stat st {
    };
    const bool own = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
                     ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return own;
}

} // namespace

HandOff HandOff::read(const QString& path)
{
    FileIdentity identity;
    return readFile(path, &identity);
}

HandOff HandOff::take(const QString& path)
{
    FileIdentity identity;
    HandOff h = readFile(path, &identity);
    if (h.status == Status::Missing || h.status == Status::Untrusted)
        return h;
    // Removed only while the name still holds the file that was read.
    const QByteArray native = QFile::encodeName(path);
    struct stat st {
    };
    if (::lstat(native.constData(), &st) == 0 && st.st_dev == identity.device &&
        st.st_ino == identity.inode)
        ::unlink(native.constData());
    return h;
}

bool HandOff::write(const QString& path, int window, const CStringEntry& encoder,
                    const QByteArray& command, bool probe)
{
    using namespace EngineProtocol;
    // The three keys in one write, which keeps the file's owner-only mode as it replaces the
    // file whole.
    return preparePrivateFile(path) &&
           ProfileFile::writeTexts(
               path, QLatin1String(kHandOffSection),
               {{QLatin1String(kHandOffWindowKey), QString::number(window)},
                {QLatin1String(kHandOffCommandKey), QString::fromLatin1(encoder.Encode(command))},
                {QLatin1String(kHandOffModeKey),
                 probe ? QStringLiteral("1") : QStringLiteral("0")}});
}
