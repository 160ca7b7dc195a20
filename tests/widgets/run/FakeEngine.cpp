// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted stand-in for the engine: it follows the hand-off file and the channel like
// the real one and does what its arguments say, one step after another:
//   log:<file>      append "M=<m> W=<w> output=<0|1> C=<decoded command>" (output: whether
//                   the command's last argument, the output file, exists)
//   connect         connect to the window's socket
//   send:<w>:<l>    send "1224 <w> <l>"
//   bitmap:<w>x<h>  write a bitmap of that size to the command's last argument
//   garbage         write a file that is no bitmap there
//   output:<text>   write the text to the command's last argument, as an encoder's output
//   claimed:<text>  write the text where the real engine writes an output until it is whole:
//                   the output's claimed temporary name
//   runlog:<result> append an entry to the engine's run log in the work folder, as the real
//                   engine writes it after a run: the arguments run and "result: <result>"
//   gate:<file>     wait until the file exists
//   stop            listen on the stop endpoint, take the stop request, answer "ok", log
//                   "stopped" and end
// Every wait is bounded; the engine ends after its last step.
#include "contract/CommandLine.h"
#include "contract/EngineProtocol.h"
#include "contract/HandOff.h"
#include "contract/OutputClaim.h"
#include "contract/RuntimeFolder.h"
#include "contract/WorkFolders.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace
{

constexpr int kBoundMs = 20000;

// The job as the real engine reads it, and the command's last argument: its output.
struct FakeJob {
    HandOff handOff;
    QByteArray output;
};

FakeJob readJob()
{
    FakeJob job;
    job.handOff =
        HandOff::read(WorkFolders::workFolder() + QLatin1String(EngineProtocol::kHandOffFile));
    const QList<QByteArray> arguments = CommandLine::splitCommandLine(job.handOff.command);
    if (!arguments.isEmpty())
        job.output = arguments.last();
    return job;
}

bool awaitStopRequest(const QString& runtime)
{
    QLocalServer endpoint;
    if (!endpoint.listen(runtime + "/" + EngineProtocol::kStopEndpoint))
        return false;
    if (!endpoint.waitForNewConnection(kBoundMs))
        return false;
    QLocalSocket* asker = endpoint.nextPendingConnection();
    QByteArray request;
    while (!request.contains('\n') && asker->waitForReadyRead(kBoundMs))
        request += asker->readAll();
    if (request != "1224 7001 0\n")
        return false;
    asker->write("ok\n");
    asker->waitForBytesWritten(kBoundMs);
    return true;
}

bool awaitFile(const QString& path)
{
    const QDeadlineTimer deadline(kBoundMs);
    while (!QFile::exists(path)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const FakeJob job = readJob();
    const HandOff& handOff = job.handOff;
    const QString runtime = RuntimeFolder::path();
    QLocalSocket window;
    QString logPath;
    const QStringList steps = app.arguments().mid(1);
    for (const QString& step : steps) {
        const QString verb = step.section(':', 0, 0);
        const QString rest = step.section(':', 1);
        if (verb == "log") {
            logPath = rest;
            QFile log(rest);
            if (!log.open(QIODevice::Append))
                return 2;
            log.write(QByteArray("M=") + (handOff.probe ? "1" : "0") +
                      " W=" + QByteArray::number(handOff.window) +
                      " output=" + (QFile::exists(QString::fromUtf8(job.output)) ? "1" : "0") +
                      " C=" + handOff.command + "\n");
        } else if (verb == "connect") {
            window.connectToServer(runtime + "/w" + QString::number(handOff.window));
            if (!window.waitForConnected(kBoundMs))
                return 3;
        } else if (verb == "send") {
            window.write("1224 " + rest.section(':', 0, 0).toUtf8() + ' ' +
                         rest.section(':', 1, 1).toUtf8() + '\n');
            window.waitForBytesWritten(kBoundMs);
        } else if (verb == "bitmap") {
            QImage image(rest.section('x', 0, 0).toInt(), rest.section('x', 1, 1).toInt(),
                         QImage::Format_RGB32);
            image.fill(Qt::blue);
            if (!image.save(QString::fromUtf8(job.output), "BMP"))
                return 4;
        } else if (verb == "garbage") {
            QFile file(QString::fromUtf8(job.output));
            if (!file.open(QIODevice::WriteOnly))
                return 4;
            file.write("no bitmap");
        } else if (verb == "output" || verb == "claimed") {
            const QString output = QString::fromUtf8(job.output);
            QFile file(verb == "output" ? output : OutputClaim::temporaryPathOf(output));
            if (!file.open(QIODevice::WriteOnly))
                return 4;
            file.write(rest.toUtf8());
        } else if (verb == "runlog") {
            QFile log(WorkFolders::workFolder() + EngineProtocol::kRunLogFile);
            if (!log.open(QIODevice::Append))
                return 2;
            QByteArray ran;
            for (const QByteArray& argument : CommandLine::splitCommandLine(handOff.command)) {
                const bool plain = !argument.isEmpty() && !argument.contains(' ') &&
                                   !argument.contains('\t') && !argument.contains('"');
                ran += ' ' + (plain ? argument : CommandLine::quoteArgument(argument));
            }
            log.write("[2024-01-01T00:00:00] conversion\nran:" + ran +
                      "\nresult: " + rest.toUtf8() + "\n\n");
        } else if (verb == "gate") {
            if (!awaitFile(rest))
                return 5;
        } else if (verb == "stop") {
            if (!awaitStopRequest(runtime))
                return 6;
            QFile log(logPath);
            if (log.open(QIODevice::Append))
                log.write("stopped\n");
            return 0;
        }
    }
    return 0;
}
