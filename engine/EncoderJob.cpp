#include "engine/EncoderJob.h"

#include "contract/FileTrust.h"
#include "engine/BitmapCheck.h"
#include "engine/OutputRules.h"
#include "engine/SourceMemory.h"

#include <QFile>

namespace
{

QStringList texts(const QList<QByteArray>& arguments)
{
    QStringList list;
    for (const QByteArray& argument : arguments)
        list << QString::fromUtf8(argument);
    return list;
}

QString sourcePathOf(const QList<QByteArray>& options)
{
    const qsizetype in = options.indexOf("-i");
    return in >= 0 && in + 1 < options.size() ? QFile::decodeName(options.at(in + 1)) : QString();
}

} // namespace

EncoderJob::EncoderJob(QObject* parent) : QObject(parent)
{
    connect(&m_preparation, &JobPreparation::ready, this, &EncoderJob::onPrepared);
    connect(&m_runner, &EncoderRunner::progressed, this, &EncoderJob::progressed);
    connect(&m_runner, &EncoderRunner::finished, this, &EncoderJob::onRunnerFinished);
}

QString EncoderJob::start(const Setup& setup)
{
    m_setup = setup;
    if (setup.options.size() < 2)
        return QStringLiteral("the command names no encoder options");
    if (const QString problem = openFiles(); !problem.isEmpty())
        return problem;
    if (const QString refusal = OutputRules::refusal(outputPath(), m_sources); !refusal.isEmpty())
        return refusal;
    // From the event loop, so that whatever ends the job ends it there.
    QMetaObject::invokeMethod(this, &EncoderJob::prepare, Qt::QueuedConnection);
    return {};
}

QString EncoderJob::openFiles()
{
    QString why;
    if (!m_encoderFile.open(m_setup.encoder, false, &why) ||
        !FileTrust::isOwnPrivateFile(m_encoderFile.descriptor(), m_setup.encoder, &why))
        return QStringLiteral("the encoder: %1").arg(why);
    if ((m_encoderFile.status().st_mode & S_IXUSR) == 0)
        return QStringLiteral("the encoder %1 cannot be run").arg(m_setup.encoder);

    // A pipe or device in a source's place would never end; each is read as the regular
    // file that was checked here.
    const QList<QByteArray>& options = m_setup.options;
    for (qsizetype i = 1; i < options.size(); ++i) {
        if (options.at(i - 1) != "-i")
            continue;
        const QString source = QFile::decodeName(options.at(i));
        OpenedFile file;
        if (!file.open(source, true, &why))
            return QStringLiteral("the source: %1").arg(why);
        if (!file.isRegular())
            return QStringLiteral("the source %1 is not a regular file").arg(source);
        m_sourceNames.insert(options.at(i), file.descriptorPath());
        m_sources.push_back(std::move(file));
    }
    return {};
}

QList<QByteArray> EncoderJob::runForm(const QList<QByteArray>& arguments) const
{
    QList<QByteArray> run = arguments;
    for (qsizetype i = 1; i < run.size(); ++i) {
        if (run.at(i - 1) == "-i")
            run[i] = m_sourceNames.value(run.at(i), run.at(i));
    }
    return run;
}

// What the encoder opens by descriptor names: itself (a script's interpreter reads it that
// way) and the sources.
QList<int> EncoderJob::passedDescriptors() const
{
    QList<int> descriptors{m_encoderFile.descriptor()};
    for (const OpenedFile& source : m_sources)
        descriptors << source.descriptor();
    return descriptors;
}

void EncoderJob::prepare()
{
    if (m_over)
        return;
    const QString path = sourcePathOf(m_setup.options);
    const QString name = QString::fromUtf8(m_sourceNames.value(QFile::encodeName(path)));
    m_preparation.start(m_setup.options, {path, name, m_setup.source},
                        {QString::fromLatin1(m_encoderFile.descriptorPath()),
                         m_encoderFile.descriptor(), passedDescriptors()},
                        m_setup.cacheFolder);
}

void EncoderJob::onPrepared(const OptionAdaptation::Adapted& adapted)
{
    m_adapted = adapted;
    if (!m_setup.runEncoder) {
        m_over = true;
        Q_EMIT finished();
        return;
    }
    QStringList head{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin")};
    if (m_setup.kind == Kind::Probe) {
        // An old picture must not pass for this source's first frame.
        QFile::remove(outputPath());
    } else {
        head << QStringLiteral("-progress") << QStringLiteral("pipe:1")
             << QStringLiteral("-nostats");
    }
    m_arguments = head + texts(adapted.arguments);
    EncoderRunner::Job job;
    job.program = QString::fromLatin1(m_encoderFile.descriptorPath());
    job.arguments = head + texts(runForm(adapted.arguments));
    job.outputPath = outputPath();
    job.passedDescriptors = passedDescriptors();
    job.timeBoundMs = m_setup.timeBoundMs;
    m_encoderStarted = true;
    m_runner.start(job);
}

void EncoderJob::stop()
{
    if (m_over || m_stopRequested)
        return;
    m_stopRequested = true;
    if (m_encoderStarted) {
        m_runner.stop();
        return;
    }
    m_preparation.abort();
    m_over = true;
    QMetaObject::invokeMethod(this, &EncoderJob::finished, Qt::QueuedConnection);
}

// A probe comes before every conversion of a source: what a run read of a source not yet
// known spares a later conversion a run of its own. It is kept once the job's end is out,
// so that no end report waits on the disk.
void EncoderJob::onRunnerFinished()
{
    m_over = true;
    Q_EMIT finished();
    if (!m_preparation.sourceWasKnown() && m_runner.report().inputVideoSize())
        SourceMemory::rememberFile(m_setup.cacheFolder, sourcePathOf(m_adapted.arguments),
                                   m_runner.report().sourceFacts());
}

QString EncoderJob::outputPath() const
{
    const QList<QByteArray>& options =
        m_adapted.arguments.isEmpty() ? m_setup.options : m_adapted.arguments;
    return options.isEmpty() ? QString() : QFile::decodeName(options.last());
}

EncoderJob::Result EncoderJob::result() const
{
    Result result;
    if (m_stopRequested) {
        result.outcome = RunOutcome::Stopped;
        result.value = m_setup.kind == Kind::Probe ? 0 : -1;
        return result;
    }
    RunFacts facts = m_runner.facts();
    const std::optional<double> sourceSeconds = m_runner.report().inputSeconds();
    if (m_setup.kind == Kind::Probe) {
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
