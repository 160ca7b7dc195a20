#include "batch/FileJob.h"

#include "batch/ShellQuote.h"
#include "batch/StreamBitrates.h"
#include "contract/CommandLine.h"
#include "contract/EngineProtocol.h"
#include "profiles/CommandBuilders.h"
#include "profiles/JobRow.h"
#include "run/ProbeCommand.h"

#include <QFile>

namespace
{

// The encoder's own word on a failure: its last line that says more than that it failed.
QString encoderSays(const EncoderReport& report)
{
    const QList<QByteArray>& lines = report.lastLines();
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        const QByteArray text = line->trimmed();
        if (!text.isEmpty() && text != "Conversion failed!")
            return QString::fromUtf8(text);
    }
    return QString();
}

QString failureReason(RunOutcome outcome, const EncoderReport& report, const QString& detail)
{
    QString reason = RunOutcomes::describe(outcome);
    if (outcome == RunOutcome::WrongLength)
        return reason + detail;
    if (const QString says = encoderSays(report); !says.isEmpty())
        reason += QStringLiteral(": ") + says;
    return reason;
}

JobRow jobRow(int duration, const std::optional<TrimRange>& trim)
{
    const QString length = QString::number(duration);
    if (!trim)
        return {length, QStringLiteral("0"), length};
    const TrimRange range = correctedTrim(trim->start, trim->end, duration);
    return {length, QString::number(range.start), QString::number(range.end)};
}

} // namespace

FileJob::FileJob(const JobContext& context, QString source, QString output, int number,
                 QObject* parent)
    : QObject(parent), m_context(context), m_source(std::move(source)), m_output(std::move(output)),
      m_picture(probeBitmapPath(context.workFolder, number))
{
    connect(&m_probe, &EncoderJob::finished, this, &FileJob::onProbeFinished);
    connect(&m_conversion, &EncoderJob::progressed, this, [this](int seconds) {
        m_position = seconds;
        Q_EMIT progressed();
    });
    connect(&m_conversion, &EncoderJob::finished, this, &FileJob::onConverted);
}

void FileJob::start()
{
    m_clock.start();
    const QList<QByteArray> words =
        CommandLine::splitCommandLine(probeCommand(m_context.encoder, m_source, m_picture));
    const QString refusal =
        m_probe.start({m_context.encoder, words.mid(1), EncoderJob::Kind::Probe,
                       m_context.workFolder, std::nullopt, EngineProtocol::kProbeEncoderBoundMs});
    if (!refusal.isEmpty()) {
        // As a run's end would, from the event loop.
        QMetaObject::invokeMethod(
            this,
            [this, refusal] {
                finish(FileResult::Status::Failed, QStringLiteral("not readable: ") + refusal);
            },
            Qt::QueuedConnection);
    }
}

void FileJob::stop()
{
    m_stopRequested = true;
    if (m_phase == Phase::Probing)
        m_probe.stop();
    else if (m_phase == Phase::Converting)
        m_conversion.stop();
}

void FileJob::onProbeFinished()
{
    const EncoderJob::Result probe = m_probe.result();
    QFile::remove(m_picture);
    if (m_stopRequested)
        return finish(FileResult::Status::Stopped, QStringLiteral("stopped"));
    if (probe.outcome != RunOutcome::Succeeded)
        return finish(FileResult::Status::Failed,
                      QStringLiteral("not readable: ") +
                          failureReason(probe.outcome, m_probe.report(), probe.detail));

    const JobRow row = jobRow(probe.value, m_context.trim);
    m_length = row.endText.toInt() - row.startText.toInt();
    const QByteArray command =
        buildConversionCommand(m_context.settings, row, m_context.encoder, m_source, m_output);
    const QList<QByteArray> words = CommandLine::splitCommandLine(command);
    if (words.size() < 2)
        return finish(FileResult::Status::Failed, QStringLiteral("the profile gives no command"));
    const EncoderJob::Setup setup{
        m_context.encoder,    withStreamBitrates(words.mid(1)), EncoderJob::Kind::Conversion,
        m_context.workFolder, m_probe.report().sourceFacts(),   0,
        !m_context.printOnly};
    m_phase = Phase::Converting;
    if (!m_context.printOnly) {
        // An old file of that name is replaced, as the window replaces it; the naming has
        // made sure it is no source.
        QFile::remove(m_output);
        Q_EMIT progressed();
    }
    if (const QString refusal = m_conversion.start(setup); !refusal.isEmpty())
        finish(FileResult::Status::Failed, refusal);
}

void FileJob::onConverted()
{
    if (m_stopRequested)
        return finish(FileResult::Status::Stopped, QStringLiteral("stopped"));
    if (m_context.printOnly) {
        // A scheduler's log gets the encoder's messages without its running statistics.
        QStringList printed{m_context.printedEncoder, QStringLiteral("-hide_banner"),
                            QStringLiteral("-nostdin"), QStringLiteral("-nostats")};
        for (const QByteArray& option : m_conversion.adaptedOptions())
            printed << QString::fromUtf8(option);
        m_result.command = shellCommandLine(printed);
        return finish(FileResult::Status::Printed);
    }
    const EncoderJob::Result conversion = m_conversion.result();
    if (conversion.outcome != RunOutcome::Succeeded) {
        // A broken file must not pass for a converted one; this run made it, so it goes.
        QFile::remove(m_output);
        return finish(FileResult::Status::Failed,
                      failureReason(conversion.outcome, m_conversion.report(), conversion.detail));
    }
    m_position = m_length;
    finish(FileResult::Status::Converted);
}

void FileJob::finish(FileResult::Status status, const QString& reason)
{
    m_phase = Phase::Ended;
    m_result.status = status;
    m_result.reason = reason;
    m_result.seconds = double(m_clock.elapsed()) / 1000;
    Q_EMIT finished();
}
