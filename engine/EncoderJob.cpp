#include "engine/EncoderJob.h"

#include "engine/BitmapCheck.h"
#include "engine/EncoderList.h"
#include "engine/SourceMemory.h"

#include <QFile>
#include <QProcess>

namespace
{

constexpr int kSourceProbeTimeoutMs = 10000;

QString sourcePathOf(const QList<QByteArray>& options)
{
    const qsizetype in = options.indexOf("-i");
    return in >= 0 && in + 1 < options.size() ? QString::fromUtf8(options.at(in + 1)) : QString();
}

OptionAdaptation::SourceFacts factsOf(const EncoderReport& report)
{
    return {report.inputVideoSize(), report.inputFrameRate(),
            report.inputSampleAspect().value_or(1)};
}

QString describe(const OptionAdaptation::SourceFacts& facts)
{
    if (!facts.size)
        return QStringLiteral("no picture found");
    return QStringLiteral("%1x%2, %3 fps, sample aspect %4")
        .arg(facts.size->width)
        .arg(facts.size->height)
        .arg(facts.frameRate ? QString::number(*facts.frameRate) : QStringLiteral("?"))
        .arg(facts.sampleAspect);
}

// What is known of the source: remembered from an earlier run, or read by the encoder.
OptionAdaptation::SourceFacts askSourceFacts(const QString& encoderPath,
                                             const QList<QByteArray>& options,
                                             const QString& cacheFolder, QString* note)
{
    const QString source = sourcePathOf(options);
    if (source.isEmpty())
        return {};
    if (const auto remembered = SourceMemory::recallFile(cacheFolder, source)) {
        *note = describe(*remembered) + QStringLiteral(" (remembered)");
        return *remembered;
    }
    QProcess encoder;
    encoder.setStandardInputFile(QProcess::nullDevice());
    encoder.setStandardOutputFile(QProcess::nullDevice());
    encoder.start(encoderPath, {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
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
    *note = describe(facts);
    return facts;
}

} // namespace

EncoderJob::EncoderJob(QObject* parent) : QObject(parent)
{
    connect(&m_runner, &EncoderRunner::progressed, this, &EncoderJob::progressed);
    connect(&m_runner, &EncoderRunner::finished, this, &EncoderJob::onRunnerFinished);
}

OptionAdaptation::Adapted EncoderJob::adaptedOptions(const Setup& setup, QString* sourceNote)
{
    QString note;
    QSet<QByteArray> encoders;
    if (OptionAdaptation::needsEncoderList(setup.options))
        encoders = EncoderList::query(setup.encoder, setup.cacheFolder);
    OptionAdaptation::Adapted adapted = OptionAdaptation::adapt(
        setup.options, encoders, setup.source.value_or(OptionAdaptation::SourceFacts{}));
    if (adapted.needsSource && !setup.source)
        adapted = OptionAdaptation::adapt(
            setup.options, encoders,
            askSourceFacts(setup.encoder, setup.options, setup.cacheFolder, &note));
    if (sourceNote)
        *sourceNote = note;
    return adapted;
}

void EncoderJob::start(const Setup& setup)
{
    m_kind = setup.kind;
    m_cacheFolder = setup.cacheFolder;
    m_adapted = adaptedOptions(setup, &m_sourceNote);
    const QString output = outputPath();
    m_arguments = QStringList{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin")};
    if (m_kind == Kind::Probe) {
        // An old picture must not pass for this source's first frame.
        QFile::remove(output);
    } else {
        m_arguments << QStringLiteral("-progress") << QStringLiteral("pipe:1")
                    << QStringLiteral("-nostats");
    }
    for (const QByteArray& option : std::as_const(m_adapted.arguments))
        m_arguments << QString::fromUtf8(option);
    m_runner.start({setup.encoder, m_arguments, output});
}

// A probe comes before every conversion of a source: what any run read of the source
// spares a later conversion a run of its own.
void EncoderJob::onRunnerFinished()
{
    if (m_runner.report().inputVideoSize())
        SourceMemory::rememberFile(m_cacheFolder, sourcePathOf(m_adapted.arguments),
                                   factsOf(m_runner.report()));
    Q_EMIT finished();
}

QString EncoderJob::outputPath() const
{
    return m_adapted.arguments.isEmpty() ? QString()
                                         : QString::fromUtf8(m_adapted.arguments.last());
}

EncoderJob::Result EncoderJob::result() const
{
    RunFacts facts = m_runner.facts();
    const std::optional<double> sourceSeconds = m_runner.report().inputSeconds();
    Result result;
    if (m_kind == Kind::Probe) {
        const bool bitmap = BitmapCheck::isWholeBitmapFile(outputPath());
        result.outcome = RunOutcomes::decideProbe(facts, bitmap, sourceSeconds);
        if (result.outcome == RunOutcome::Succeeded)
            result.value = RunOutcomes::probeSeconds(*sourceSeconds);
        result.detail = QStringLiteral(" (source %1 s)").arg(sourceSeconds ? *sourceSeconds : -1);
        return result;
    }
    const auto trim = m_adapted.trim;
    facts.expectedSeconds = RunOutcomes::expectedSeconds(
        sourceSeconds, trim ? std::optional<double>(trim->start) : std::nullopt,
        trim ? std::optional<double>(trim->length) : std::nullopt);
    result.outcome = RunOutcomes::decide(facts);
    result.value = result.outcome == RunOutcome::Succeeded ? 0 : -1;
    result.detail = QStringLiteral(" (wrote %1 s, %2 bytes; expected %3 s)")
                        .arg(facts.outputSeconds ? *facts.outputSeconds : -1)
                        .arg(facts.outputBytes)
                        .arg(facts.expectedSeconds ? *facts.expectedSeconds : -1);
    return result;
}
