// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EngineSession.h"

#include "contract/EncoderCommand.h"
#include "contract/EngineLog.h"
#include "contract/NativeName.h"
#include "contract/RuntimeFolder.h"
#include "contract/WorkFolders.h"
#include "engine/CommandRules.h"
#include "engine/OutputRules.h"
#include "engine/RunLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <unistd.h>

EngineSession::EngineSession(QObject* parent) : QObject(parent)
{
    connect(&m_job, &EncoderJob::progressed, this, &EngineSession::onProgress);
    connect(&m_job, &EncoderJob::finished, this, &EngineSession::onJobFinished);
    connect(&m_stop, &StopEndpoint::stopRequested, &m_job, &EncoderJob::stop);
    connect(&m_window, &WindowChannel::lost, this, &EngineSession::onWindowLost);
    connect(&m_endSignals, &EndSignals::received, this, &EngineSession::onEndSignal);
}

std::optional<int> EngineSession::begin()
{
    using Status = HandOff::Status;
    m_workFolder = WorkFolders::workFolder();
    m_logFolder = WorkFolders::runLogFolder(
        WorkFolders::withTrailingSeparator(QCoreApplication::applicationDirPath()));
    openLog();
    // Taken away as it is read: a job is never run twice from one hand-off.
    m_handOff = HandOff::take(m_workFolder + QLatin1String(EngineProtocol::kHandOffFile));
    if (m_handOff.status == Status::Missing || m_handOff.status == Status::Untrusted ||
        m_handOff.status == Status::NoWindow)
        return fault(m_handOff.problem, false);
    QString error;
    m_runtimeFolder = RuntimeFolder::path(&error);
    if (m_runtimeFolder.isEmpty())
        return fault(error, false);
    if (!m_window.open(m_runtimeFolder, m_handOff.window, &error))
        return fault(error, false);
    if (m_handOff.status != Status::Read)
        return fault(m_handOff.problem, true);
    if (!m_stop.listen(m_runtimeFolder, &error))
        return fault(error, true);

    // The encoder is read even from a command that is not whole, so that a foreign program
    // is named as such.
    const EncoderCommand command = EncoderCommand::parse(m_handOff.command, &error);
    m_encoder = NativeName::toText(command.encoder);
    OpenedFile encoder;
    if (const QString problem = openEncoder(command.encoder, &encoder); !problem.isEmpty())
        return fault(problem, true);
    if (!error.isEmpty())
        return fault(error, true);
    if (const QString problem = CommandRules::refusal(command, m_handOff.probe); !problem.isEmpty())
        return fault(problem, true);
    if (m_handOff.probe) {
        if (const QString problem = checkProbeOutput(NativeName::toText(command.output));
            !problem.isEmpty())
            return fault(problem, true);
    }
    const EncoderJob::Kind kind =
        m_handOff.probe ? EncoderJob::Kind::Probe : EncoderJob::Kind::Conversion;
    const int bound = m_handOff.probe ? EngineProtocol::kProbeEncoderBoundMs : 0;
    EncoderJob::Setup setup{
        command, EngineProtocol::kEncoderWorkCopy, kind, m_runtimeFolder, std::nullopt, bound};
    if (!m_handOff.probe) {
        if (const QString problem = claimOutput(&setup); !problem.isEmpty())
            return fault(problem, true);
    }
    if (const QString problem = m_job.start(setup, std::move(encoder)); !problem.isEmpty()) {
        m_claim.release();
        return fault(problem, true);
    }
    return std::nullopt;
}

// A conversion writes a claimed temporary file beside its output and puts it in place only
// once it succeeded: a half-written file never carries the output's name, and another run
// that looks for a free name names around it.
QString EngineSession::claimOutput(EncoderJob::Setup* setup)
{
    const QString output = NativeName::toText(setup->command.output);
    QString why;
    if (!m_claim.take(output, &why))
        return why;
    setup->command.output = NativeName::toBytes(m_claim.temporaryPath());
    // Written through the claim's own file: no name swapped in the folder meanwhile can take
    // the write elsewhere.
    setup->outputDescriptor = m_claim.descriptor();
    setup->userNames.append({m_claim.temporaryPath(), output});
    setup->placedOutput = output;
    return {};
}

// The run's result once its output is where the command put it; a run that cannot put it
// there failed, and leaves nothing.
EncoderJob::Result EngineSession::placedResult()
{
    EncoderJob::Result result = m_job.result();
    if (m_handOff.probe)
        return result;
    if (result.outcome != RunOutcome::Succeeded) {
        m_claim.release();
        return result;
    }
    if (QString why; !m_claim.place(&why)) {
        result.outcome = RunOutcome::WriteFailed;
        result.value = failureValue();
        result.reason = why;
    } else if (m_claim.placedNumber() > 1) {
        // The window named the output; it learns the name the output took instead.
        m_window.send({EngineProtocol::ENGINE_PLACED, m_claim.placedNumber()});
        result.reason = QStringLiteral("%1; %2: the output is %3")
                            .arg(RunOutcomes::describe(result.outcome), m_claim.placedAround(),
                                 m_claim.placedPath());
    }
    // The window keeps its outputs locked from the end report on.
    m_claim.release();
    return result;
}

// Only the work copy is run, never a program the command names elsewhere: the command must
// name exactly the path the engine makes itself, and that file is opened inside the work
// folder without following a link at either.
QString EngineSession::openEncoder(const QByteArray& encoder, OpenedFile* file) const
{
    const QString workCopy = m_workFolder + QLatin1String(EngineProtocol::kEncoderWorkCopy);
    if (encoder != NativeName::toBytes(workCopy))
        return QStringLiteral("the encoder %1 is not the work copy %2")
            .arg(NativeName::toText(encoder), workCopy);
    QString why;
    if (!file->openIn(m_workFolder, QLatin1String(EngineProtocol::kEncoderWorkCopy), &why))
        return QStringLiteral("the encoder: %1").arg(why);
    return {};
}

// A probe writes, and first removes, only a picture where the window keeps them.
QString EngineSession::checkProbeOutput(const QString& output) const
{
    // Beside the program, or in the user's cache folder for a copy whose folder is not
    // writable.
    const QStringList folders{
        QCoreApplication::applicationDirPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + QLatin1Char('/') +
            QLatin1String(EngineProtocol::kUserSubfolder)};
    if (!OutputRules::isProbeBitmap(output, folders))
        return QStringLiteral("a probe writes a numbered bitmap in %1, not %2")
            .arg(folders.join(QStringLiteral(" or ")), output);
    return {};
}

void EngineSession::onWindowLost()
{
    // Nobody is left to hear of this run: end it.
    m_windowLost = true;
    m_job.stop();
}

void EngineSession::onEndSignal(int signalNumber)
{
    // Told to end (a logout, a service stop): the encoder is stopped and its partial output
    // removed first, then the window hears of a failed run.
    if (m_endSignal == 0)
        m_endSignal = signalNumber;
    m_job.stop();
}

void EngineSession::onProgress(int seconds)
{
    if (!m_handOff.probe)
        m_window.send({EngineProtocol::ENGINE_PROGRESS, seconds});
}

void EngineSession::onJobFinished()
{
    if (m_windowLost || m_endSignal != 0 || m_job.stopRequested())
        m_claim.release();
    if (m_windowLost) {
        // Checked last: a window that died may take a moment to be gone.
        m_window.removeIfAbandoned();
        writeLog(RunOutcome::WindowGone);
        m_stop.answerStopped();
        QCoreApplication::exit(kExitRunFailed);
        return;
    }
    if (m_endSignal != 0) {
        m_stop.close();
        m_window.send({EngineProtocol::ENGINE_DONE, failureValue()});
        m_window.close();
        writeLog(RunOutcome::Stopped,
                 RunOutcomes::describe(RunOutcome::Stopped) +
                     QStringLiteral(": the engine was told to end (%1)")
                         .arg(m_endSignal == SIGHUP ? QStringLiteral("SIGHUP")
                                                    : QStringLiteral("SIGTERM")));
        QCoreApplication::exit(kExitRunFailed);
        return;
    }
    if (m_job.stopRequested()) {
        // The window already counts the run as stopped: answer, and report nothing more.
        writeLog(RunOutcome::Stopped);
        m_stop.answerStopped();
        QCoreApplication::exit(kExitSucceeded);
        return;
    }
    const EncoderJob::Result result = placedResult();
    // The endpoint goes first: on the end report the window may start the next engine,
    // which must not find this one still holding it.
    m_stop.close();
    m_window.send({EngineProtocol::ENGINE_DONE, result.value});
    m_window.close();
    writeLog(result.outcome, result.reason);
    QCoreApplication::exit(result.outcome == RunOutcome::Succeeded ? kExitSucceeded
                                                                   : kExitRunFailed);
}

int EngineSession::fault(const QString& problem, bool reportToWindow)
{
    std::fprintf(stderr, "kodex: %s\n", NativeName::shown(problem).toUtf8().constData());
    if (reportToWindow) {
        m_stop.close();
        m_window.send({EngineProtocol::ENGINE_DONE, failureValue()});
        m_window.close();
    }
    appendToLog(EngineLog::notRunEntry(QDateTime::currentDateTime(), problem));
    return kExitFault;
}

int EngineSession::failureValue() const
{
    // A probe reports the length it found, which is none.
    return m_handOff.probe ? 0 : -1;
}

QString EngineSession::logPath() const
{
    return m_logFolder + QLatin1String(EngineProtocol::kRunLogFile);
}

void EngineSession::writeLog(RunOutcome outcome, const QString& result)
{
    EngineLog::RunEntry entry;
    entry.when = QDateTime::currentDateTime();
    entry.probe = m_handOff.probe;
    if (m_job.encoderStarted())
        entry.ran = QStringList{m_encoder} + m_job.arguments();
    entry.source = m_job.sourceNote();
    entry.adapted = m_job.changes();
    entry.result = result.isEmpty() ? RunOutcomes::describe(outcome) : result;
    if (outcome != RunOutcome::Succeeded && outcome != RunOutcome::Stopped &&
        outcome != RunOutcome::WindowGone)
        entry.encoderLines = m_job.encoderLines();
    appendToLog(EngineLog::runEntry(entry));
}

// A log that is a link, or not this user's own file, is not written through: the run goes on
// without one.
void EngineSession::openLog()
{
    QString why;
    const int fd = m_logFolder.isEmpty() ? -1 : RunLog::open(logPath(), &why);
    if (fd >= 0) {
        ::close(fd);
        return;
    }
    if (!m_logFolder.isEmpty())
        std::fprintf(stderr, "kodex: the run log cannot be used, this run is not logged: %s\n",
                     NativeName::shown(why).toUtf8().constData());
    m_logFolder.clear();
}

void EngineSession::appendToLog(const QByteArray& entry)
{
    if (m_logFolder.isEmpty())
        return;
    if (QString why; !RunLog::append(logPath(), entry, RunLog::kCapBytes, &why))
        std::fprintf(stderr, "kodex: this run is not logged: %s\n",
                     NativeName::shown(why).toUtf8().constData());
}
