#include "engine/EngineSession.h"

#include "contract/CommandLine.h"
#include "contract/RuntimeFolder.h"
#include "contract/WorkFolders.h"
#include "engine/OutputRules.h"
#include "engine/RunLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cstdio>

namespace
{

QString forLog(const QString& argument)
{
    if (!argument.isEmpty() && !argument.contains(QLatin1Char(' ')) &&
        !argument.contains(QLatin1Char('\t')) && !argument.contains(QLatin1Char('"')))
        return argument;
    return QString::fromUtf8(CommandLine::quoteArgument(argument.toUtf8()));
}

} // namespace

EngineSession::EngineSession(QObject* parent) : QObject(parent)
{
    connect(&m_job, &EncoderJob::progressed, this, &EngineSession::onProgress);
    connect(&m_job, &EncoderJob::finished, this, &EngineSession::onJobFinished);
    connect(&m_stop, &StopEndpoint::stopRequested, &m_job, &EncoderJob::stop);
    connect(&m_window, &WindowChannel::lost, this, &EngineSession::onWindowLost);
}

std::optional<int> EngineSession::begin()
{
    using Status = HandOff::Status;
    m_workFolder = WorkFolders::workFolder();
    m_logFolder = WorkFolders::runLogFolder(
        WorkFolders::withTrailingSeparator(QCoreApplication::applicationDirPath()));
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

    const QList<QByteArray> words = CommandLine::splitCommandLine(m_handOff.command);
    if (words.size() < 3)
        return fault(QStringLiteral("the command names no encoder options"), true);
    m_encoder = QFile::decodeName(words.first());
    if (const QString problem = checkEncoder(words.first()); !problem.isEmpty())
        return fault(problem, true);
    if (m_handOff.probe) {
        if (const QString problem = checkProbeOutput(QFile::decodeName(words.last()));
            !problem.isEmpty())
            return fault(problem, true);
    }
    const EncoderJob::Kind kind =
        m_handOff.probe ? EncoderJob::Kind::Probe : EncoderJob::Kind::Conversion;
    const int bound = m_handOff.probe ? EngineProtocol::kProbeEncoderBoundMs : 0;
    if (const QString problem =
            m_job.start({m_encoder, words.mid(1), kind, m_runtimeFolder, std::nullopt, bound});
        !problem.isEmpty())
        return fault(problem, true);
    return std::nullopt;
}

// Only the work copy is run, never a program the command names elsewhere.
QString EngineSession::checkEncoder(const QByteArray& encoder) const
{
    const QString workCopy = m_workFolder + QLatin1String(EngineProtocol::kEncoderWorkCopy);
    if (QDir::cleanPath(QFile::decodeName(encoder)) != QDir::cleanPath(workCopy))
        return QStringLiteral("the encoder %1 is not the work copy %2")
            .arg(QFile::decodeName(encoder), workCopy);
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

void EngineSession::onProgress(int seconds)
{
    if (!m_handOff.probe)
        m_window.send({EngineProtocol::ENGINE_PROGRESS, seconds});
}

void EngineSession::onJobFinished()
{
    if (m_windowLost) {
        // Checked last: a window that died may take a moment to be gone.
        m_window.removeIfAbandoned();
        writeLog(RunOutcome::WindowGone);
        m_stop.answerStopped();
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
    const EncoderJob::Result result = m_job.result();
    // The endpoint goes first: on the end report the window may start the next engine,
    // which must not find this one still holding it.
    m_stop.close();
    m_window.send({EngineProtocol::ENGINE_DONE, result.value});
    m_window.close();
    writeLog(result.outcome, result.detail);
    QCoreApplication::exit(result.outcome == RunOutcome::Succeeded ? kExitSucceeded
                                                                   : kExitRunFailed);
}

int EngineSession::fault(const QString& problem, bool reportToWindow)
{
    std::fprintf(stderr, "kodex: %s\n", problem.toLocal8Bit().constData());
    if (reportToWindow) {
        m_stop.close();
        m_window.send({EngineProtocol::ENGINE_DONE, failureValue()});
        m_window.close();
    }
    if (!m_logFolder.isEmpty())
        RunLog::append(m_logFolder + QLatin1String(RunLog::kFileName),
                       QStringLiteral("[%1] not run: %2\n\n")
                           .arg(QDateTime::currentDateTime().toString(Qt::ISODate), problem)
                           .toUtf8());
    return kExitFault;
}

int EngineSession::failureValue() const
{
    // A probe reports the length it found, which is none.
    return m_handOff.probe ? 0 : -1;
}

void EngineSession::writeLog(RunOutcome outcome, const QString& detail)
{
    QString entry =
        QStringLiteral("[%1] %2\n")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                 m_handOff.probe ? QStringLiteral("probe") : QStringLiteral("conversion"));
    if (m_job.encoderStarted()) {
        QStringList ran{forLog(m_encoder)};
        for (const QString& argument : m_job.arguments())
            ran << forLog(argument);
        entry += QStringLiteral("ran: %1\n").arg(ran.join(QLatin1Char(' ')));
    }
    if (!m_job.sourceNote().isEmpty())
        entry += QStringLiteral("source: %1\n").arg(m_job.sourceNote());
    for (const QString& change : m_job.changes())
        entry += QStringLiteral("adapted: %1\n").arg(change);
    entry += QStringLiteral("result: %1%2\n").arg(RunOutcomes::describe(outcome), detail);
    if (outcome != RunOutcome::Succeeded && outcome != RunOutcome::Stopped &&
        outcome != RunOutcome::WindowGone) {
        entry += QStringLiteral("encoder's last lines:\n");
        for (const QByteArray& line : m_job.report().lastLines())
            entry += QStringLiteral("  %1\n").arg(QString::fromUtf8(line));
    }
    RunLog::append(m_logFolder + QLatin1String(RunLog::kFileName), (entry + '\n').toUtf8());
}
