#pragma once

#include <QByteArray>
#include <QList>

// The options of a command with its bitrates named per stream: "-b" becomes "-b:v" and "-ab"
// "-b:a", which the encoder reads the same way without warning that "-b" is ambiguous. The
// sources and the output are never changed.
QList<QByteArray> withStreamBitrates(QList<QByteArray> options);
