#include "engine/EngineSession.h"

#include "contract/CommandLine.h"
#include "contract/FileTrust.h"
#include "contract/RuntimeFolder.h"
#include "contract/WorkFolders.h"
#include "engine/RunLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>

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
    connect(&m_job, &EncoderJob::finished, this, &EngineSession::onRunFinished);
    connect(&m_stop, &StopEndpoint::stopRequested, &m_job, &EncoderJob::stop);
}

std::optional<int> EngineSession::begin()
{
    using Status = HandOff::Status;
    m_workFolder = WorkFolders::workFolder();
    m_handOff = HandOff::read(m_workFolder + QLatin1String(EngineProtocol::kHandOffFile));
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
    const QFileInfo encoder(m_encoder);
    if (!encoder.isFile() || !encoder.isExecutable())
        return fault(QStringLiteral("the encoder %1 is missing").arg(m_encoder), true);
    if (QString why; !FileTrust::isTrusted(m_encoder, true, &why))
        return fault(why, true);
    startEncoder(words.mid(1));
    return std::nullopt;
}

void EngineSession::startEncoder(const QList<QByteArray>& options)
{
    m_job.start({m_encoder, options,
                 m_handOff.probe ? EncoderJob::Kind::Probe : EncoderJob::Kind::Conversion,
                 m_runtimeFolder, std::nullopt});
}

void EngineSession::onProgress(int seconds)
{
    if (!m_handOff.probe)
        m_window.send({EngineProtocol::ENGINE_PROGRESS, seconds});
}

void EngineSession::onRunFinished()
{
    if (m_job.stopRequested()) {
        // The window already counts the run as stopped: answer, and report nothing more.
        writeLog(RunOutcome::Stopped);
        m_stop.answerStopped();
        QCoreApplication::exit(kExitSucceeded);
        return;
    }
    const EncoderJob::Result result = m_job.result();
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
        m_window.send({EngineProtocol::ENGINE_DONE, failureValue()});
        m_window.close();
    }
    if (!m_workFolder.isEmpty())
        RunLog::append(m_workFolder + QLatin1String(RunLog::kFileName),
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
    QStringList ran{forLog(m_encoder)};
    for (const QString& argument : m_job.arguments())
        ran << forLog(argument);
    QString entry =
        QStringLiteral("[%1] %2\nran: %3\n")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                 m_handOff.probe ? QStringLiteral("probe") : QStringLiteral("conversion"),
                 ran.join(QLatin1Char(' ')));
    if (!m_job.sourceNote().isEmpty())
        entry += QStringLiteral("source: %1\n").arg(m_job.sourceNote());
    for (const QString& change : m_job.changes())
        entry += QStringLiteral("adapted: %1\n").arg(change);
    entry += QStringLiteral("result: %1%2\n").arg(RunOutcomes::describe(outcome), detail);
    if (outcome != RunOutcome::Succeeded && outcome != RunOutcome::Stopped) {
        entry += QStringLiteral("encoder's last lines:\n");
        for (const QByteArray& line : m_job.report().lastLines())
            entry += QStringLiteral("  %1\n").arg(QString::fromUtf8(line));
    }
    RunLog::append(m_workFolder + QLatin1String(RunLog::kFileName), (entry + '\n').toUtf8());
}
