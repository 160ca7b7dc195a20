// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncoderJob.h"

#include "contract/FailureReason.h"
#include "contract/FileTrust.h"
#include "contract/NativeName.h"
#include "engine/BitmapCheck.h"
#include "engine/CommandRules.h"
#include "engine/OutputRules.h"
#include "engine/SealedProgram.h"
#include "engine/SourceMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{

QStringList texts(const QList<QByteArray>& arguments)
{
    QStringList list;
    for (const QByteArray& argument : arguments)
        list << NativeName::toText(argument);
    return list;
}

} // namespace

EncoderJob::EncoderJob(QObject* parent) : QObject(parent)
{
    connect(&m_preparation, &JobPreparation::ready, this, &EncoderJob::onPrepared);
    connect(&m_runner, &EncoderRunner::progressed, this, &EncoderJob::progressed);
    connect(&m_runner, &EncoderRunner::finished, this, &EncoderJob::onRunnerFinished);
}

EncoderJob::~EncoderJob()
{
    if (m_output >= 0)
        ::close(m_output);
}

QString EncoderJob::start(const Setup& setup, OpenedFile encoder)
{
    m_setup = setup;
    if (const QString problem = openFiles(std::move(encoder)); !problem.isEmpty())
        return problem;
    if (m_setup.outputDescriptor >= 0) {
        // Written through a descriptor, the output has no name the encoder could pick its
        // container by.
        if (!m_setup.command.outputOptions.has("-f") &&
            CommandRules::containerOf(m_setup.command.output).isEmpty())
            return QStringLiteral("the output %1 names no container").arg(outputPath());
        if (m_output >= 0)
            ::close(m_output);
        m_output =
            ::open(("/proc/self/fd/" + QByteArray::number(m_setup.outputDescriptor)).constData(),
                   O_RDWR | O_CLOEXEC);
        if (m_output < 0)
            return FailureReason::systemError(errno, outputPath());
        m_setup.outputDescriptor = m_output;
    }
    for (const QString& output : {outputPath(), m_setup.placedOutput}) {
        if (output.isEmpty())
            continue;
        if (const QString refusal = OutputRules::refusal(output, m_source); !refusal.isEmpty())
            return refusal;
    }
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
    return NativeName::toText(m_setup.command.encoder);
}

QString EncoderJob::sourcePath() const
{
    return NativeName::toText(m_setup.command.input);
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
                        {program(), passedDescriptors(), m_setup.encoders}, m_setup.cacheFolder);
}

void EncoderJob::onPrepared(const OptionAdaptation::Adapted& adapted)
{
    m_adapted = adapted;
    if (!m_setup.runEncoder) {
        m_over = true;
        Q_EMIT finished();
        return;
    }
    // The level of every log line, so that its errors are told from its statistics.
    QStringList head{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"),
                     QStringLiteral("-loglevel"), QStringLiteral("level+info")};
    if (m_setup.kind == Kind::Probe) {
        // An old picture must not pass for this source's first frame.
        ::unlink(m_setup.command.output.constData());
    } else {
        // Held, the encoder waits at its report, the first thing it opens; a hold that
        // cannot be made only costs the time it would have hidden.
        QString why;
        const bool held = m_setup.held && !m_released && m_hold.open(QDir::tempPath(), &why);
        head << QStringLiteral("-progress")
             << (held ? QString::fromLatin1(m_hold.reportPath()) : QStringLiteral("pipe:1"))
             << QStringLiteral("-nostats");
    }
    EncoderCommand runForm = adapted.command;
    if (m_setup.outputDescriptor >= 0 && !runForm.outputOptions.has("-f"))
        runForm.outputOptions.append({"-f", CommandRules::containerOf(runForm.output)});
    m_arguments = head + texts(runForm.arguments());
    runForm.input = m_source.descriptorPath();
    if (m_setup.outputDescriptor >= 0)
        runForm.output = outputDescriptorPath();
    EncoderRunner::Job job;
    job.program = program();
    job.arguments = head + texts(runForm.arguments());
    job.outputPath = outputPath();
    job.outputDescriptor = m_setup.outputDescriptor;
    job.passedDescriptors = passedDescriptors();
    // Only the run that writes the output gets it.
    if (m_setup.outputDescriptor >= 0)
        job.passedDescriptors << m_setup.outputDescriptor;
    if (m_hold.isOpen())
        job.passedDescriptors << m_hold.descriptor();
    job.timeBoundMs = m_setup.timeBoundMs;
    m_encoderStarted = true;
    m_runner.start(job);
}

void EncoderJob::release()
{
    m_released = true;
    if (!m_hold.isOpen())
        return;
    const int report = m_hold.release();
    if (report >= 0)
        return m_runner.readProgressFrom(report);
    m_releaseFailure = QStringLiteral("the encoder could not go on: %1")
                           .arg(FailureReason::systemError(errno, outputPath()));
    m_runner.stop();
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
    if (!m_setup.cacheFolder.isEmpty() && !m_preparation.sourceWasKnown() &&
        m_runner.report().inputVideoSize())
        SourceMemory::rememberFile(m_setup.cacheFolder, sourcePath(),
                                   m_runner.report().sourceFacts());
}

QString EncoderJob::outputPath() const
{
    return NativeName::toText(m_setup.command.output);
}

QByteArray EncoderJob::outputDescriptorPath() const
{
    return m_setup.outputDescriptor < 0
               ? QByteArray()
               : "/proc/self/fd/" + QByteArray::number(m_setup.outputDescriptor);
}

QList<QByteArray> EncoderJob::encoderLines() const
{
    QList<QByteArray> lines = m_runner.report().lastLines();
    const QByteArray descriptorName = m_source.descriptorPath();
    for (QByteArray& line : lines) {
        line.replace(descriptorName, m_setup.command.input);
        if (m_setup.outputDescriptor >= 0)
            line.replace(outputDescriptorPath(), m_setup.command.output);
    }
    return lines;
}

namespace
{

QString secondsText(std::optional<double> seconds)
{
    return seconds ? QString::number(*seconds) : QStringLiteral("?");
}

} // namespace

QString EncoderJob::failureReason(RunOutcome outcome, const QString& summary,
                                  const QString& measured) const
{
    FailureReason::Facts facts;
    facts.encoderWord = m_runner.report().lastWord().text();
    facts.outputPath = outputPath();
    facts.sourcePath = sourcePath();
    // The output's descriptor by the command's name for it, then that by the user's.
    if (m_setup.outputDescriptor >= 0)
        facts.names.append({QString::fromLatin1(outputDescriptorPath()), outputPath()});
    facts.names.append(m_setup.userNames);
    facts.names.append({QString::fromLatin1(m_source.descriptorPath()), sourcePath()});
    // A probe's picture is the engine's own business; only a conversion's output is the user's.
    if (m_setup.kind == Kind::Conversion && outcome != RunOutcome::NotStarted &&
        QDir::isAbsolutePath(outputPath())) {
        const OutputRules::FolderState folder = OutputRules::folderState(outputPath());
        facts.folderError = folder.error;
        facts.freeBytes = folder.freeBytes;
    }
    facts.summary = summary;
    facts.measured = measured;
    return FailureReason::reason(facts);
}

EncoderJob::Result EncoderJob::result() const
{
    Result result;
    if (m_stopRequested) {
        result.outcome = RunOutcome::Stopped;
        result.value = m_setup.kind == Kind::Probe ? 0 : -1;
        result.reason = RunOutcomes::describe(result.outcome);
        return result;
    }
    if (!m_releaseFailure.isEmpty()) {
        result.outcome = RunOutcome::NotStarted;
        result.value = -1;
        result.reason = m_releaseFailure;
        return result;
    }
    RunFacts facts = m_runner.facts();
    const std::optional<double> sourceSeconds = m_runner.report().inputSeconds();
    if (m_setup.kind == Kind::Probe) {
        const bool bitmap = BitmapCheck::isWholeBitmapFile(outputPath());
        result.outcome = RunOutcomes::decideProbe(facts, bitmap, sourceSeconds);
        if (result.outcome == RunOutcome::Succeeded) {
            result.value = RunOutcomes::probeSeconds(*sourceSeconds);
            result.reason = QStringLiteral("%1 (source %2 s)")
                                .arg(RunOutcomes::describe(result.outcome))
                                .arg(*sourceSeconds);
        } else if (result.outcome == RunOutcome::WrongLength) {
            // A picture or a stream read as something that is no video with a length.
            const QByteArray format = m_runner.report().inputFormat();
            result.reason = failureReason(
                result.outcome, QStringLiteral("the source tells no length"),
                format.isEmpty() ? QString()
                                 : QStringLiteral("read as %1").arg(QString::fromUtf8(format)));
        } else {
            result.reason =
                failureReason(result.outcome, RunOutcomes::describe(result.outcome), QString());
        }
        return result;
    }
    const auto trim = m_adapted.trim;
    facts.expectedSeconds = RunOutcomes::expectedSeconds(
        sourceSeconds, trim ? std::optional<double>(trim->start) : std::nullopt,
        trim ? std::optional<double>(trim->length) : std::nullopt);
    result.outcome = RunOutcomes::decide(facts);
    result.value = result.outcome == RunOutcome::Succeeded ? 0 : -1;
    const QString measured = facts.outputBytes <= 0 ? QStringLiteral("nothing written")
                                                    : QStringLiteral("wrote %1 of %2 s, %3 bytes")
                                                          .arg(secondsText(facts.outputSeconds),
                                                               secondsText(facts.expectedSeconds))
                                                          .arg(facts.outputBytes);
    result.reason =
        result.outcome == RunOutcome::Succeeded
            ? QStringLiteral("%1 (%2)").arg(RunOutcomes::describe(result.outcome), measured)
            : failureReason(result.outcome, RunOutcomes::describe(result.outcome), measured);
    return result;
}
