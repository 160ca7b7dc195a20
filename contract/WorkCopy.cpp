// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/WorkCopy.h"

#include "contract/EncoderImage.h"

#include <QFile>
#include <QFileInfo>

#include <optional>

namespace WorkCopy
{

// Turns the stored encoder image into a runnable file: the image is read whole, unscrambled in
// memory and written out under a new name entry. Both prepare and ensure go through this reader
// and the same writer, and delete the old copy before writing; ensure first compares the existing
// copy with the decoded bytes and writes only when they differ.
std::optional<QByteArray> usableBytes(const QString& storedImage)
{
    QFile source(storedImage);
    if (!source.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray bytes = source.readAll();
    // After a read error readAll still returns the bytes it got, so only the error state reveals a
    // cut-off image.
    if (source.error() != QFileDevice::NoError)
        return std::nullopt;
    EncoderImage::unscramble(reinterpret_cast<unsigned char*>(bytes.data()),
                             static_cast<std::size_t>(bytes.size()));
    return bytes;
}

namespace
{

bool write(const QString& workCopy, const QByteArray& bytes)
{
    QFile target(workCopy);
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly))
        return false;
    // Flushing here makes a full disk show up in the result, since close returns nothing.
    const bool written = target.write(bytes) == bytes.size() && target.flush();
    target.close();
    if (!written) {
        // A truncated encoder would fail in odd ways later; better none at all.
        QFile::remove(workCopy);
        return false;
    }
    return true;
}

} // namespace

bool prepare(const QString& storedImage, const QString& workCopy)
{
    QFile::remove(workCopy);
    const std::optional<QByteArray> bytes = usableBytes(storedImage);
    return bytes && write(workCopy, *bytes);
}

bool ensure(const QString& storedImage, const QString& workCopy)
{
    const QFileInfo current(workCopy);
    const std::optional<QByteArray> bytes = usableBytes(storedImage);
    if (!bytes) {
        // Nothing to compare with or to restore from: what is there is all there is.
        return current.isFile() && !current.isSymLink();
    }
    // isFile follows links, hence the separate link test; comparing sizes first spares reading a
    // copy that cannot match.
    if (current.isFile() && !current.isSymLink() && current.isExecutable() &&
        current.size() == bytes->size()) {
        QFile file(workCopy);
        if (file.open(QIODevice::ReadOnly) && file.readAll() == *bytes)
            return true;
    }
    QFile::remove(workCopy);
    return write(workCopy, *bytes);
}

} // namespace WorkCopy
