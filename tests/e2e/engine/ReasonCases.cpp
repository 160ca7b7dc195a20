// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/engine/ReasonCases.h"

#include "tests/e2e/engine/EngineHarness.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace ReasonCases
{
namespace
{

// The output folder's tmpfs: larger than nothing, smaller than any output of the big clip.
constexpr char kFullSize[] = "size=300k";

QRegularExpression words(const char* pattern)
{
    return QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption);
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Unmounts what folderFor() mounted at folder, if anything, and makes it writable again.
void unmount(const QString& folder)
{
    ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A folder of the case's kind under root; nothing, with *why set, where this system cannot
// make one.
std::optional<QString> folderFor(const Case& c, const QString& root, QString* why)
{
    const QString folder = root + QStringLiteral("/out-") +
                           QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-'));
    unmount(folder);
    QDir(folder).removeRecursively();
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("cannot make %1").arg(folder);
        return std::nullopt;
    }
    if (c.folder == Folder::Plain)
        return folder;
    // Another user is refused a folder by its mode; the superuser only by a read-only mount.
    if (c.folder == Folder::ReadOnly && ::geteuid() != 0) {
        if (!QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) {
            *why = QStringLiteral("cannot make %1 read-only").arg(folder);
            return std::nullopt;
        }
        return folder;
    }
    const unsigned long flags = c.folder == Folder::ReadOnly ? MS_RDONLY : 0;
    // The superuser writes in any folder of its own file system, so a read-only folder must be
    // a read-only mount.
    if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", flags, kFullSize) != 0) {
        *why = QStringLiteral("this system does not let the tests mount a tmpfs (%1)")
                   .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return std::nullopt;
    }
    return folder;
}

} // namespace

QList<Case> cases()
{
    return {
        {"no sound to MP3", QStringLiteral("silent.flv"), true, Folder::Plain,
         words("does not contain any stream")},
        {"garbage named .flv", QStringLiteral("garbage.flv"), false, Folder::Plain,
         words("invalid data")},
        {"picture named .flv", QStringLiteral("picture.flv"), false, Folder::Plain, words("png")},
        {"truncated FLV", QStringLiteral("truncated.flv"), false, Folder::Plain,
         words("corrupt|error|not as long|end of file")},
        {"full device", QStringLiteral("big.flv"), false, Folder::Full, words("no space left")},
        {"read-only output folder", QStringLiteral("clip.flv"), false, Folder::ReadOnly,
         words("cannot be written|read-only")},
    };
}

void addRows()
{
    QTest::addColumn<Case>("c");
    for (const Case& c : cases())
        QTest::newRow(c.name) << c;
}

bool makeMedia(const QString& mediaFolder)
{
    using EngineHarness::makeMedia;
    QDir().mkpath(mediaFolder);
    const auto at = [&](const char* name) { return mediaFolder + QLatin1Char('/') + name; };
    const QStringList pattern{"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10"};
    const QStringList tone{"-f", "lavfi", "-i", "sine"};
    // Noise costs every bit it is given: the big clip's output cannot fit in the full folder.
    const QStringList noise{"-f", "lavfi", "-i",
                            "testsrc=size=320x240:rate=25,noise=alls=100:allf=t+u"};
    if (!makeMedia(at("silent.flv"), pattern + QStringList{"-t", "2", "-c:v", "flv"}) ||
        !makeMedia(at("clip.flv"),
                   pattern + tone + QStringList{"-t", "2", "-c:v", "flv", "-c:a", "libmp3lame"}) ||
        !makeMedia(at("big.flv"),
                   noise + tone +
                       QStringList{"-t", "4", "-c:v", "flv", "-b:v", "3M", "-c:a", "libmp3lame"}) ||
        !makeMedia(at("picture.flv"), QStringList{"-f", "lavfi", "-i", "testsrc=size=64x48",
                                                  "-frames:v", "1", "-f", "image2", "-c:v", "png"}))
        return false;
    QFile clip(at("clip.flv"));
    if (!clip.open(QIODevice::ReadOnly))
        return false;
    const QByteArray whole = clip.readAll();
    QByteArray garbage(16384, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(garbage.data()),
                                  garbage.size() / int(sizeof(quint32)));
    return writeFile(at("truncated.flv"), whole.left(whole.size() / 10)) &&
           writeFile(at("garbage.flv"), garbage);
}

CaseFolder::CaseFolder(const Case& c, const QString& root) : m_folder(folderFor(c, root, &m_why)) {}

CaseFolder::~CaseFolder()
{
    if (m_folder)
        unmount(*m_folder);
}

bool showsDescriptorName(const QString& text)
{
    static const QRegularExpression descriptor(QStringLiteral("/proc/self/fd|/dev/fd/|pipe:\\d"));
    return descriptor.match(text).hasMatch();
}

} // namespace ReasonCases
