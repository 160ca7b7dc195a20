// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// A name as the file system gives it: bytes, which need not be UTF-8 (a Latin-1 name from an
// old archive). As text, each byte that is not part of valid UTF-8 stands as the lone
// surrogate U+DC80..U+DCFF, which no valid UTF-8 decodes to, so the text gives the very same
// bytes back. Every path on its way to or from a system call goes through here.
namespace NativeName
{

QString toText(QByteArrayView bytes);
QByteArray toBytes(QStringView text);

// The text as it is shown to people and written where only Unicode may stand (JSON, logs):
// each byte that is no UTF-8 as \xNN.
QString shown(QStringView text);

} // namespace NativeName
