#include "engine/EngineSession.h"

#include "contract/CommandLine.h"
#include "contract/FileTrust.h"
#include "contract/RuntimeFolder.h"
#include "contract/WorkFolders.h"
#include "engine/BitmapCheck.h"
#include "engine/EncoderList.h"
#include "engine/RunLog.h"
#include "engine/SourceMemory.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace
{

constexpr int kSourceProbeTimeoutMs = 10000;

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
    connect(&m_runner, &EncoderRunner::progressed, this, &EngineSession::onProgress);
    connect(&m_runner, &EncoderRunner::finished, this, &EngineSession::onRunFinished);
    connect(&m_stop, &StopEndpoint::stopRequested, &m_runner, &EncoderRunner::stop);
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
    QSet<QByteArray> encoders;
    if (OptionAdaptation::needsEncoderList(options))
        encoders = EncoderList::query(m_encoder, m_runtimeFolder);
    m_adapted = OptionAdaptation::adapt(options, encoders);
    if (m_adapted.needsSource)
        m_adapted = OptionAdaptation::adapt(options, encoders, sourceFacts(options));

    const QString output = QString::fromUtf8(m_adapted.arguments.last());
    m_arguments = QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin")};
    if (m_handOff.probe) {
        // An old picture must not pass for this source's first frame.
        QFile::remove(output);
    } else {
        m_arguments << QStringLiteral("-progress") << QStringLiteral("pipe:1")
                    << QStringLiteral("-nostats");
    }
    for (const QByteArray& option : std::as_const(m_adapted.arguments))
        m_arguments << QString::fromUtf8(option);
    m_runner.start({m_encoder, m_arguments, output});
}

QString EngineSession::sourcePath(const QList<QByteArray>& options)
{
    const qsizetype in = options.indexOf("-i");
    return in >= 0 && in + 1 < options.size() ? QString::fromUtf8(options.at(in + 1)) : QString();
}

OptionAdaptation::SourceFacts EngineSession::sourceFacts(const QList<QByteArray>& options)
{
    const QString source = sourcePath(options);
    if (source.isEmpty())
        return {};
    if (const auto remembered = SourceMemory::recallFile(m_runtimeFolder, source)) {
        m_sourceNote = describe(*remembered) + QStringLiteral(" (remembered)");
        return *remembered;
    }
    QProcess encoder;
    encoder.setStandardInputFile(QProcess::nullDevice());
    encoder.setStandardOutputFile(QProcess::nullDevice());
    encoder.start(m_encoder, {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                              QStringLiteral("-i"), source});
    if (!encoder.waitForFinished(kSourceProbeTimeoutMs)) {
        encoder.kill();
        encoder.waitForFinished(1000);
        return {};
    }
    EncoderReport report;
    for (const QByteArray& line : encoder.readAllStandardError().split('\n'))
        report.addLine(line);
    const OptionAdaptation::SourceFacts facts = factsOf(report);
    m_sourceNote = describe(facts);
    return facts;
}

OptionAdaptation::SourceFacts EngineSession::factsOf(const EncoderReport& report)
{
    return {report.inputVideoSize(), report.inputFrameRate(),
            report.inputSampleAspect().value_or(1)};
}

QString EngineSession::describe(const OptionAdaptation::SourceFacts& facts)
{
    if (!facts.size)
        return QStringLiteral("no picture found");
    return QStringLiteral("%1x%2, %3 fps, sample aspect %4")
        .arg(facts.size->width)
        .arg(facts.size->height)
        .arg(facts.frameRate ? QString::number(*facts.frameRate) : QStringLiteral("?"))
        .arg(facts.sampleAspect);
}

void EngineSession::onProgress(int seconds)
{
    if (!m_handOff.probe)
        m_window.send({EngineProtocol::ENGINE_PROGRESS, seconds});
}

void EngineSession::onRunFinished()
{
    RunFacts facts = m_runner.facts();
    const std::optional<double> sourceSeconds = m_runner.report().inputSeconds();
    // The window probes each source before converting it: what this run read of the source
    // spares the conversion a run of its own.
    if (m_runner.report().inputVideoSize())
        SourceMemory::rememberFile(m_runtimeFolder, sourcePath(m_adapted.arguments),
                                   factsOf(m_runner.report()));
    if (m_runner.stopRequested()) {
        // The window already counts the run as stopped: answer, and report nothing more.
        writeLog(RunOutcome::Stopped);
        m_stop.answerStopped();
        QCoreApplication::exit(kExitSucceeded);
        return;
    }
    RunOutcome outcome;
    int value = 0;
    QString detail;
    if (m_handOff.probe) {
        const bool bitmap =
            BitmapCheck::isWholeBitmapFile(QString::fromUtf8(m_adapted.arguments.last()));
        outcome = RunOutcomes::decideProbe(facts, bitmap, sourceSeconds);
        if (outcome == RunOutcome::Succeeded)
            value = RunOutcomes::probeSeconds(*sourceSeconds);
        detail = QStringLiteral(" (source %1 s)").arg(sourceSeconds ? *sourceSeconds : -1);
    } else {
        const auto trim = m_adapted.trim;
        facts.expectedSeconds = RunOutcomes::expectedSeconds(
            sourceSeconds, trim ? std::optional<double>(trim->start) : std::nullopt,
            trim ? std::optional<double>(trim->length) : std::nullopt);
        outcome = RunOutcomes::decide(facts);
        value = outcome == RunOutcome::Succeeded ? 0 : -1;
        detail = QStringLiteral(" (wrote %1 s, %2 bytes; expected %3 s)")
                     .arg(facts.outputSeconds ? *facts.outputSeconds : -1)
                     .arg(facts.outputBytes)
                     .arg(facts.expectedSeconds ? *facts.expectedSeconds : -1);
    }
    m_window.send({EngineProtocol::ENGINE_DONE, value});
    m_window.close();
    writeLog(outcome, detail);
    QCoreApplication::exit(outcome == RunOutcome::Succeeded ? kExitSucceeded : kExitRunFailed);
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
    for (const QString& argument : std::as_const(m_arguments))
        ran << forLog(argument);
    QString entry =
        QStringLiteral("[%1] %2\nran: %3\n")
            .arg(QDateTime::currentDateTime().toString(Qt::ISODate),
                 m_handOff.probe ? QStringLiteral("probe") : QStringLiteral("conversion"),
                 ran.join(QLatin1Char(' ')));
    if (!m_sourceNote.isEmpty())
        entry += QStringLiteral("source: %1\n").arg(m_sourceNote);
    for (const QString& change : std::as_const(m_adapted.changes))
        entry += QStringLiteral("adapted: %1\n").arg(change);
    entry += QStringLiteral("result: %1%2\n").arg(RunOutcomes::describe(outcome), detail);
    if (outcome != RunOutcome::Succeeded && outcome != RunOutcome::Stopped) {
        entry += QStringLiteral("encoder's last lines:\n");
        for (const QByteArray& line : m_runner.report().lastLines())
            entry += QStringLiteral("  %1\n").arg(QString::fromUtf8(line));
    }
    RunLog::append(m_workFolder + QLatin1String(RunLog::kFileName), (entry + '\n').toUtf8());
}
