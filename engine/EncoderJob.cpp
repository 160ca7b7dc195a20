#include "engine/EncoderJob.h"

#include "contract/FileTrust.h"
#include "engine/BitmapCheck.h"
#include "engine/OutputRules.h"
#include "engine/SealedProgram.h"
#include "engine/SourceMemory.h"

#include <QFile>
#include <QFileInfo>

namespace
{

QStringList texts(const QList<QByteArray>& arguments)
{
    QStringList list;
    for (const QByteArray& argument : arguments)
        list << QString::fromUtf8(argument);
    return list;
}

} // namespace

EncoderJob::EncoderJob(QObject* parent) : QObject(parent)
{
    connect(&m_preparation, &JobPreparation::ready, this, &EncoderJob::onPrepared);
    connect(&m_runner, &EncoderRunner::progressed, this, &EncoderJob::progressed);
    connect(&m_runner, &EncoderRunner::finished, this, &EncoderJob::onRunnerFinished);
}

QString EncoderJob::start(const Setup& setup, OpenedFile encoder)
{
    m_setup = setup;
    if (const QString problem = openFiles(std::move(encoder)); !problem.isEmpty())
        return problem;
    if (const QString refusal = OutputRules::refusal(outputPath(), m_source); !refusal.isEmpty())
        return refusal;
    // From the event loop, so that whatever ends the job ends it there.
    QMetaObject::invokeMethod(this, &EncoderJob::prepare, Qt::QueuedConnection);
    return {};
}

QString EncoderJob::openFiles(OpenedFile encoder)
{
    QString why;
    const QString encoderShown = encoderPath();
    if (!encoder.isOpen() || !FileTrust::isOwnPrivateFile(encoder.descriptor(), encoderShown, &why))
        return QStringLiteral("the encoder: %1").arg(why);
    if ((encoder.status().st_mode & S_IXUSR) == 0)
        return QStringLiteral("the encoder %1 cannot be run").arg(encoderShown);
    if (SealedProgram::isSealed(encoder)) {
        m_encoderFile = std::move(encoder);
    } else {
        m_encoderFile = SealedProgram::copyOf(encoder, m_setup.encoderName.constData(), &why);
        if (!m_encoderFile.isOpen()) {
            // Without sealed memory the file itself runs, where its file system allows it.
            if (const QString folder = QFileInfo(encoderShown).absolutePath();
                SealedProgram::onNoexecMount(encoder))
                return QStringLiteral("cannot run the encoder: %1 does not allow programs to "
                                      "run (noexec)")
                    .arg(folder);
            m_encoderFile = std::move(encoder);
        }
    }

    // A pipe or device in the source's place would never end; it is read as the regular
    // file that was checked here.
    const QString source = sourcePath();
    OpenedFile file;
    if (!file.open(source, true, &why))
        return QStringLiteral("the source: %1").arg(why);
    if (!file.isRegular())
        return QStringLiteral("the source %1 is not a regular file").arg(source);
    m_source = std::move(file);
    return {};
}

EncoderChild::Program EncoderJob::program() const
{
    return {m_encoderFile.descriptor(), m_setup.encoderName};
}

QString EncoderJob::encoderPath() const
{
    return QFile::decodeName(m_setup.command.encoder);
}

QString EncoderJob::sourcePath() const
{
    return QFile::decodeName(m_setup.command.input);
}

// What the encoder opens by descriptor names: itself (a script's interpreter reads it that
// way) and the source.
QList<int> EncoderJob::passedDescriptors() const
{
    return {m_encoderFile.descriptor(), m_source.descriptor()};
}

void EncoderJob::prepare()
{
    if (m_over)
        return;
    const QString name = QString::fromLatin1(m_source.descriptorPath());
    m_preparation.start(m_setup.command, {sourcePath(), name, m_setup.source},
                        {program(), passedDescriptors()}, m_setup.cacheFolder);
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
    m_arguments = head + texts(adapted.command.arguments());
    EncoderCommand runForm = adapted.command;
    runForm.input = m_source.descriptorPath();
    EncoderRunner::Job job;
    job.program = program();
    job.arguments = head + texts(runForm.arguments());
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
        SourceMemory::rememberFile(m_setup.cacheFolder, sourcePath(),
                                   m_runner.report().sourceFacts());
}

QString EncoderJob::outputPath() const
{
    return QFile::decodeName(m_setup.command.output);
}

QList<QByteArray> EncoderJob::encoderLines() const
{
    QList<QByteArray> lines = m_runner.report().lastLines();
    const QByteArray descriptorName = m_source.descriptorPath();
    for (QByteArray& line : lines)
        line.replace(descriptorName, m_setup.command.input);
    return lines;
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
