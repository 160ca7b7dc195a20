#pragma once

#include "engine/OpenedFile.h"

#include <QString>
#include <QStringList>

// What the encoder may write: a probe only a numbered bitmap where the window keeps them, a
// conversion any path that holds no other kind of file and is none of its sources.
namespace OutputRules
{

// True for "<n>.bmp" (decimal digits) in one of the folders, the name the window gives a
// probe's picture.
bool isProbeBitmap(const QString& path, const QStringList& folders);

// Why the encoder may not write path: a link, folder, pipe, device or socket there, or the
// run's source. Empty when it may.
QString refusal(const QString& path, const OpenedFile& source);

} // namespace OutputRules
