// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

class QProcess;

// reelpress-batch as its tests run it: the build's program, a run waited for within a bound,
// its JSON lines, and the empty folders its outputs go to.
namespace BatchHarness
{

// How a run ended: its exit code (-1 when it crashed or outlived its bound) and its output.
struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

QString program();
// Waits at most boundMs for a started process; one still running then is killed, and its run
// keeps nothing.
Run finish(QProcess& process, int boundMs);
// The objects of the output's JSON lines, blank lines skipped.
QList<QJsonObject> jsonLines(const QByteArray& out);
// The result line whose source is source; empty when there is none.
QJsonObject resultFor(const QList<QJsonObject>& results, const QString& source);
// Empties the folder, making it where missing; returns it.
QString freshFolder(const QString& folder);

} // namespace BatchHarness
