// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Whether a file holds a whole Windows bitmap: a valid header, a picture at least one pixel
// wide and high, and all of its pixel rows present.
namespace BitmapCheck
{

// header: the file's first bytes (at least the two headers); fileSize: its full size.
bool isWholeBitmap(const QByteArray& header, qint64 fileSize);
bool isWholeBitmapFile(const QString& path);

} // namespace BitmapCheck
