// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// The engine command that asks for a source's first frame as one bitmap file:
// "<encoder>" -i "<source>" <TAB>-y -f image2 -t 0.001 "<bitmap>"
QByteArray probeCommand(const QString& encoderPath, const QString& sourcePath,
                        const QString& bitmapPath);

// The bitmap of the probe with the given running number, in folder (ending in a separator).
QString probeBitmapPath(const QString& folder, int probeNumber);
