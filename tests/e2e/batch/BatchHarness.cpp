// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/batch/BatchHarness.h"

#include <QDir>
#include <QJsonDocument>
#include <QProcess>

namespace BatchHarness
{

// Turns a process the caller has already started into values a test can compare: finish() collects
// its exit code and output in a Run, jsonLines() parses that output, and resultFor() searches the
// parsed objects. The calls share no state, and the program's folder comes from REEL_BIN_DIR.
QString program()
{
    return qEnvironmentVariable("REEL_BIN_DIR") + QStringLiteral("/reelpress-batch");
}

Run finish(QProcess& process, int boundMs)
{
    Run r;
    if (!process.waitForFinished(boundMs)) {
        process.kill();
        process.waitForFinished(5000);
        return r;
    }
    r.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.out = process.readAllStandardOutput();
    r.err = process.readAllStandardError();
    return r;
}

QList<QJsonObject> jsonLines(const QByteArray& out)
{
    QList<QJsonObject> objects;
    for (const QByteArray& line : out.split('\n')) {
        // Output that ends in a line break splits into a last, empty piece, which would otherwise
        // become an empty object.
        if (!line.isEmpty())
            objects << QJsonDocument::fromJson(line).object();
    }
    return objects;
}

QJsonObject resultFor(const QList<QJsonObject>& results, const QString& source)
{
    for (const QJsonObject& result : results) {
        if (result.value(QStringLiteral("source")).toString() == source)
            return result;
    }
    return {};
}

QString freshFolder(const QString& folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

} // namespace BatchHarness
