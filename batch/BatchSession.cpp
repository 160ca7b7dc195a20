// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/BatchSession.h"

#include "batch/MediaReader.h"
#include "batch/PrintedCommands.h"
#include "batch/ResultJson.h"
#include "batch/SlurmScript.h"
#include "batch/SourceFiles.h"
#include "batch/SourceOrder.h"
#include "batch/TreeFolders.h"
#include "contract/EngineProtocol.h"
#include "contract/NativeName.h"
#include "contract/NativePath.h"
#include "contract/OutputClaim.h"
#include "contract/WorkCopy.h"
#include "contract/WorkFolders.h"
#include "engine/SealedProgram.h"
#include "profiles/ProfileCatalogue.h"
#include "run/OutputNaming.h"

#include <QCoreApplication>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{

// Carries one batch from its options to its exit status. begin() checks the folder, plans the
// files, loads the encoder into memory and makes a ParallelRun that starts from the event loop.
// The run's signals then lead through onFileEnded(), which writes JSON lines or commands, to
// onFinished(), which writes the summary and leaves the loop. Results go to standard output
// through writeOut() and messages to standard error through say(), so a pipe on the output gets
// results alone. A stop signal and a closed output both end the run through onStopSignal().
void say(const QString& text)
{
    std::fputs(NativeName::shown(text).toUtf8().constData(), stderr);
    std::fflush(stderr);
}

// Words the reason for the summary. Signals without a wording of their own use their short name:
// SIGTERM gives "TERM" and so "ended by SIGTERM".
QString stopCause(int signal)
{
    switch (signal) {
    case SIGINT:
        return QStringLiteral("interrupted");
    case SIGPIPE:
        return QStringLiteral("standard output closed");
    default:
        return QStringLiteral("ended by SIG%1").arg(QString::fromLocal8Bit(sigabbrev_np(signal)));
    }
}

} // namespace

// Copies the options into the context that the run works from. A negative reader leaves m_reader
// null; that is reported by begin(), since a constructor has no status to return. The context gets
// a plain pointer, while the session keeps ownership of the link.
BatchSession::BatchSession(const BatchOptions& options, const ConversionSettings& settings,
                           int reader, QObject* parent)
    : QObject(parent), m_options(options),
      m_reader(reader >= 0 ? std::make_unique<ReaderLink>(reader) : nullptr)
{
    m_context.reader = m_reader.get();
    m_context.settings = settings;
    m_context.trim = options.trim;
    m_context.printOnly = options.printCommands;
    m_context.printedEncoder = options.encoderName;
    m_context.checkOnly = options.check;
    m_context.copyStreams = options.copyStreams;
    m_context.fallback = options.fallback;
    m_context.fallbackName = options.fallbackName;
    m_context.removeBroken = options.removeBroken;
    m_context.resume = options.resume;
    m_context.printedWithNul = options.print0;
    m_stopBound.setSingleShot(true);
    m_stopBound.setInterval(kStopBoundMs);
    // The timer takes the same way out as the run's own end, so a stop that does not complete
    // within the bound still gives a summary and an exit status.
    connect(&m_stopBound, &QTimer::timeout, this, &BatchSession::onFinished);
    connect(&m_signals, &StopSignals::received, this, &BatchSession::onStopSignal);
}

BatchSession::~BatchSession() = default;

// Returns an exit status when there is nothing to wait for, and nullopt once a run is set up. In
// the second case the caller has to enter the event loop, and the status comes from onFinished().
std::optional<int> BatchSession::begin()
{
    const QString folder =
        m_options.outputFolder.isEmpty() ? NativePath::currentFolder() : m_options.outputFolder;
    if (!NativePath::isFolder(folder)) {
        say(QStringLiteral("reelpress-batch: the output folder %1 does not exist\n").arg(folder));
        return kExitUsage;
    }
    const QString outputFolder = WorkFolders::withTrailingSeparator(NativePath::absolute(folder));

    const SourceFiles sources = gatherSourceFiles(m_options.paths, m_options.recursive);
    // Unusable paths alone do not end it here: they go on into the run and are reported as failed
    // files.
    if (sources.files.isEmpty() && sources.unusable.isEmpty()) {
        say(QStringLiteral("reelpress-batch: %1\n").arg(nothingFoundReason(sources)));
        return kExitSomeFailed;
    }
    const PlannedFiles planned =
        planFiles(sources, outputFolder, m_options.keepTree, m_options.shard,
                  m_context.settings.outputType, m_context.settings.videoFormat);
    // Comes before the reader and the encoder are looked at, so writing a script needs neither.
    if (m_options.slurmScript)
        return printSlurmScript(outputFolder, int(planned.sources.size()));

    const QString programFolder =
        WorkFolders::programFolder(QCoreApplication::applicationFilePath());
    if (!m_reader) {
        say(QStringLiteral("reelpress-batch: the media reader cannot be started: %1\n")
                .arg(QString::fromLocal8Bit(strerror(errno))));
        return kExitSomeFailed;
    }
    // The encoder runs from sealed memory: no file to leave behind, even after kill -9, and
    // no file system that forbids programs stands in its way.
    const QString image = programFolder + QLatin1String(EngineProtocol::kEncoderWorkCopy);
    const std::optional<QByteArray> bytes = WorkCopy::usableBytes(image);
    QString why;
    OpenedFile encoder =
        bytes ? SealedProgram::fromBytes(*bytes, kEncoderName, &why) : OpenedFile();
    // Covers both failures: without usable bytes the encoder was left closed and why is empty, so
    // the message ends early; when sealing failed, why adds the reason.
    if (!encoder.isOpen()) {
        say(QStringLiteral("reelpress-batch: the encoder image %1 cannot be made usable%2\n")
                .arg(image, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
        return kExitSomeFailed;
    }
    m_context.encoder = QLatin1String(kEncoderName);
    m_context.encoderFile = std::make_shared<const OpenedFile>(std::move(encoder));
    // The encoder is made of the libraries the program loads: their encoders are its own,
    // and it need not be started to tell them. Nothing is written for a run of its own.
    const QList<QByteArray> encoders = MediaReader::encoderNames();
    m_context.encoders = QSet<QByteArray>(encoders.begin(), encoders.end());

    // Paths that cannot be converted are failed files of the run, counted with the others.
    const int unusable = int(planned.unusable.size());
    QStringList paths;
    for (const UnusablePath& path : std::as_const(planned.unusable))
        paths << path.path;
    // Puts one empty output before the planned ones for each unusable path, so both lists share
    // their indexes. With 2 unusable paths and 3 sources, the run's files 0 and 1 are the unusable
    // ones and source 0 is file 2.
    const QStringList outputs = QStringList(unusable) + planned.outputs;
    const int jobs = m_options.jobs > 0 ? m_options.jobs : QThread::idealThreadCount();
    m_run = std::make_unique<ParallelRun>(m_context, paths + planned.sources, outputs, jobs);
    for (int index = 0; index < unusable; ++index)
        m_run->failBeforeStart(index, planned.unusable.at(index).reason);
    for (int index = 0; index < planned.sources.size(); ++index) {
        if (const QString why = refusalBeforeStart(planned, index, outputFolder); !why.isEmpty())
            m_run->failBeforeStart(unusable + index, why);
    }
    // Quiet wins over the kind of output; otherwise a terminal and a redirected standard error get
    // different displays.
    const ProgressDisplay::Mode mode = m_options.quiet ? ProgressDisplay::Mode::Quiet
                                       : isatty(fileno(stderr)) == 1
                                           ? ProgressDisplay::Mode::Terminal
                                           : ProgressDisplay::Mode::Log;
    m_display = std::make_unique<ProgressDisplay>(*m_run, stderr, mode, m_options.printCommands);
    connect(m_run.get(), &ParallelRun::fileEnded, this, &BatchSession::onFileEnded);
    connect(m_run.get(), &ParallelRun::finished, this, &BatchSession::onFinished);
    // Started from the event loop, so that an early end can leave it.
    QTimer::singleShot(0, m_run.get(), &ParallelRun::start);
    return std::nullopt;
}

// Returns why a planned file cannot start, or an empty text when it can. It also makes the file's
// tree folder, so it has an effect beyond the answer. The index counts planned sources, without
// the unusable paths that precede them in the run.
QString BatchSession::refusalBeforeStart(const PlannedFiles& planned, int index,
                                         const QString& outputFolder)
{
    // With NUL as the separator a line break in a name does no harm, so only line-separated
    // commands are tested.
    if (m_options.printCommands && !m_options.print0) {
        const QString refusal =
            PrintedCommands::lineBreakRefusal(planned.sources.at(index), planned.outputs.at(index));
        if (!refusal.isEmpty())
            return refusal;
    }
    const QString& tree = planned.treeFolders.at(index);
    // An empty output means that planning found no name for it. The wanted name is put together
    // again here for the message only.
    if (planned.outputs.at(index).isEmpty())
        return OutputClaim::noFreeName(
            outputFolder + tree + OutputNaming::baseName(planned.sources.at(index)) +
            ProfileCatalogue::outputExtension(m_context.settings.outputType,
                                              m_context.settings.videoFormat));
    // A check makes no folders, an empty tree means the output folder itself, and a folder made
    // for an earlier file need not be made again.
    if (m_options.check || tree.isEmpty() || m_madeFolders.contains(tree))
        return QString();
    QString why;
    if (!makeTreeFolder(outputFolder, tree, &why))
        return why;
    // Remembered only after success, so after a failure the next file of the same folder tries
    // again and gets a reason of its own.
    m_madeFolders.insert(tree);
    return QString();
}

int BatchSession::printSlurmScript(const QString& outputFolder, int files)
{
    SlurmJob job;
    job.program = QCoreApplication::applicationFilePath();
    job.arguments = SlurmScript::runArguments(m_options, outputFolder);
    job.files = files;
    job.tasks =
        SlurmScript::taskCount(m_options.shardCount, files, SlurmScript::clusterMaxArraySize());
    // One file at a time unless -j was given, unlike a direct run, which takes one per core.
    job.jobs = m_options.jobs > 0 ? m_options.jobs : 1;
    job.logFolder = NativePath::currentFolder() + QStringLiteral("/reelpress-logs");
    writeOut(NativeName::toBytes(SlurmScript::script(job)));
    return kExitConverted;
}

void BatchSession::onFileEnded(int index)
{
    // JSON lines come in the order in which files end, unlike the commands below; each names its
    // source.
    if (m_options.json)
        writeOut(resultJsonLine(m_run->source(index), m_run->output(index), *m_run->result(index)));
    // Commands come in the order of the files, whichever file was ready first.
    for (; m_nextPrinted < m_run->count() && m_run->result(m_nextPrinted); ++m_nextPrinted) {
        const FileResult& result = *m_run->result(m_nextPrinted);
        if (result.status == FileResult::Status::Printed)
            writeOut(NativeName::toBytes(result.command) + (m_options.print0 ? '\0' : '\n'));
    }
}

void BatchSession::writeOut(const QByteArray& bytes)
{
    if (m_outputClosed)
        return;
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    // Flushed on each call, so that a reader gets results as they come and a closed pipe is
    // noticed at this write.
    if (std::fflush(stdout) != 0 && errno == EPIPE) {
        // Nobody reads on: the run is over, as on SIGPIPE.
        m_outputClosed = true;
        onStopSignal(SIGPIPE);
    }
}

void BatchSession::onStopSignal(int signal)
{
    if (signal == SIGPIPE)
        m_outputClosed = true;
    // Without a run there is nothing to stop, and after the first stop later signals change
    // neither the cause nor the time bound.
    if (!m_run || m_run->stopped())
        return;
    m_stopSignal = signal;
    // The signal and the timer are set before stop(): should the run finish within that call,
    // onFinished() already finds the cause and can halt the timer.
    m_stopBound.start();
    m_run->stop();
}

// Reached from the run's finished signal or from the stop timer.
void BatchSession::onFinished()
{
    // Keeps the timer from calling this a second time when the run ended within the bound.
    m_stopBound.stop();
    // The display and the summary share standard error, so the display is closed first.
    m_display->close();
    // After a stop, files without a result get their line here, so that the JSON still accounts
    // for them.
    if (m_options.json && m_run->stopped()) {
        FileResult notStarted;
        notStarted.status = FileResult::Status::Stopped;
        notStarted.reason = QStringLiteral("not started");
        for (int index = 0; index < m_run->count(); ++index) {
            if (!m_run->result(index))
                writeOut(resultJsonLine(m_run->source(index), m_run->output(index), notStarted));
        }
    }
    writeSummary();
    QCoreApplication::exit(exitStatus());
}

int BatchSession::exitStatus() const
{
    // A stop outranks failed files: SIGTERM, number 15, gives 143 even if some files had failed
    // before.
    if (m_run->stopped())
        return kExitSignalBase + m_stopSignal;
    return m_run->totals().failed > 0 ? kExitSomeFailed : kExitConverted;
}

QString BatchSession::nothingFoundReason(const SourceFiles& sources) const
{
    QString reason =
        QStringLiteral("no .flv files in %1").arg(m_options.paths.join(QLatin1String(", ")));
    if (sources.subfoldersLeft)
        reason += QStringLiteral(" (subfolders are searched with -r)");
    return reason;
}

// Sorts the results into counts and two lists, then writes them as one message. Failed, broken and
// unfinished files share the failures list; refused ones have their own.
void BatchSession::writeSummary()
{
    if (m_options.quiet)
        return;
    int done = 0;
    int skipped = 0;
    int broken = 0;
    int unfinished = 0;
    int refused = 0;
    int stopped = 0;
    QStringList failures;
    QStringList refusals;
    for (int index = 0; index < m_run->count(); ++index) {
        const std::optional<FileResult>& result = m_run->result(index);
        const QString& source = m_run->source(index);
        // A file that never got a result counts as stopped, like one that was interrupted.
        if (!result || result->status == FileResult::Status::Stopped) {
            stopped += 1;
            continue;
        }
        switch (result->status) {
        case FileResult::Status::Failed:
            // Both texts go in through one arg() call. With chained calls, a "%2" inside a file
            // name would be taken for the second place.
            failures << QStringLiteral("  %1: %2").arg(source, result->reason);
            break;
        case FileResult::Status::Broken:
            broken += 1;
            // Broken and unfinished files are named by their output, the file at issue, while
            // failed and refused ones are named by their source.
            failures << QStringLiteral("  %1: %2").arg(m_run->output(index), result->reason);
            break;
        case FileResult::Status::Unfinished:
            unfinished += 1;
            failures << QStringLiteral("  %1: %2").arg(m_run->output(index), result->reason);
            break;
        case FileResult::Status::Refused:
            refused += 1;
            refusals << QStringLiteral("  %1: %2").arg(source, result->reason);
            break;
        case FileResult::Status::Skipped:
            skipped += 1;
            break;
        // What is left is success in the chosen mode, for which doneWord below has the fitting
        // word.
        default:
            done += 1;
        }
    }
    const int files = m_run->count();
    const QString doneWord = m_options.check           ? QStringLiteral("good")
                             : m_options.printCommands ? QStringLiteral("printed")
                                                       : QStringLiteral("converted");
    QString summary = QStringLiteral("%1 %2: %3 %4")
                          .arg(files)
                          .arg(files == 1 ? QStringLiteral("file") : QStringLiteral("files"))
                          .arg(done)
                          .arg(doneWord);
    if (m_options.resume)
        summary += QStringLiteral(", %1 skipped (good)").arg(skipped);
    if (m_options.check) {
        summary += QStringLiteral(", %1 broken").arg(broken);
        if (unfinished > 0)
            summary += QStringLiteral(", %1 unfinished").arg(unfinished);
        if (refused > 0)
            summary += QStringLiteral(", %1 refused at printing").arg(refused);
    }
    // The list also holds broken and unfinished files, which are counted separately: 4 entries
    // with 2 broken and 1 unfinished leave 1 failed.
    summary += QStringLiteral(", %1 failed").arg(failures.size() - broken - unfinished);
    if (m_run->stopped())
        summary += QStringLiteral(", %1 stopped (%2)").arg(stopped).arg(stopCause(m_stopSignal));
    summary += QLatin1Char('\n');
    if (!failures.isEmpty())
        summary += (m_options.check ? QStringLiteral("broken or failed:\n")
                                    : QStringLiteral("failed:\n")) +
                   failures.join(QLatin1Char('\n')) + QLatin1Char('\n');
    if (!refusals.isEmpty())
        summary += QStringLiteral("refused at printing:\n") + refusals.join(QLatin1Char('\n')) +
                   QLatin1Char('\n');
    say(summary);
}
