// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

class QProcess;

// Starts program with its arguments as the bytes they are: QProcess would make each one UTF-8
// and lose a name that is not. The child replaces itself before QProcess's own exec, so output,
// waits and the exit status are QProcess's as usual.
void startWithByteArguments(QProcess& process, const QByteArray& program,
                            const QList<QByteArray>& arguments);
