// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/BitmapCheck.h"

#include <QFile>
#include <QtEndian>

namespace BitmapCheck
{
namespace
{

constexpr qsizetype kFileHeader = 14;
constexpr qsizetype kHeaderBytes = kFileHeader + 40;

quint32 u32(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

quint16 u16(const QByteArray& b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

} // namespace

bool isWholeBitmap(const QByteArray& header, qint64 fileSize)
{
    if (header.size() < kFileHeader + 12 || !header.startsWith("BM"))
        return false;
    const quint32 dataOffset = u32(header, 10);
    const quint32 infoSize = u32(header, kFileHeader);
    qint64 width = 0, height = 0;
    quint16 planes = 0, bits = 0;
    quint32 compression = 0;
    if (infoSize == 12) { // the old core header
        width = u16(header, kFileHeader + 4);
        height = u16(header, kFileHeader + 6);
        planes = u16(header, kFileHeader + 8);
        bits = u16(header, kFileHeader + 10);
    } else if (infoSize >= 40 && header.size() >= kHeaderBytes) {
        width = qint32(u32(header, kFileHeader + 4));
        height = qAbs(qint64(qint32(u32(header, kFileHeader + 8)))); // negative: top-down
        planes = u16(header, kFileHeader + 12);
        bits = u16(header, kFileHeader + 14);
        compression = u32(header, kFileHeader + 16);
    } else {
        return false;
    }
    if (width < 1 || height < 1 || planes != 1)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return false;
    if (dataOffset < kFileHeader + infoSize || dataOffset >= fileSize)
        return false;
    // Uncompressed rows (plain or with bit fields) must all be there.
    if (compression == 0 || compression == 3) {
        const qint64 rowBytes = (width * bits + 31) / 32 * 4;
        // Divided, not multiplied: the product of a forged width and height passes any size.
        return rowBytes <= (fileSize - dataOffset) / height;
    }
    return compression == 1 || compression == 2; // run-length coded: no fixed size
}

bool isWholeBitmapFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return isWholeBitmap(file.read(kHeaderBytes), file.size());
}

} // namespace BitmapCheck
