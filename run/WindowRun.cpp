// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/WindowRun.h"

#include "contract/EngineProtocol.h"
#include "contract/HandOff.h"
#include "contract/LeadingNumber.h"
#include "contract/NativePath.h"
#include "contract/OutputClaim.h"
#include "contract/PathSeparator.h"
#include "contract/WorkCopy.h"
#include "contract/WorkFolders.h"
#include "profiles/CommandBuilders.h"
#include "profiles/ProfileCatalogue.h"
#include "run/BatchModel.h"
#include "run/EngineLink.h"
#include "run/EngineStop.h"
#include "run/FrameSizeRules.h"
#include "run/OutputNaming.h"
#include "run/ProbeCommand.h"
#include "run/ProgramStart.h"
#include "run/TickClock.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <unistd.h>

using namespace EngineProtocol;

namespace
{

const QString kWarning = QStringLiteral("Warning");

} // namespace

WindowRun::WindowRun(ProgramStart& programStart, TickClock& clock, const QString& programFolder,
                     const QString& workFolder, const QString& bitmapFolder, QObject* parent)
    : QObject(parent), m_programStart(programStart), m_clock(clock), m_model(new BatchModel(this)),
      m_engineLink(new EngineLink(this)), m_engineStop(new EngineStop(this)),
      m_workCopyUsers(workFolder), m_strAppDir(programFolder), m_strWorkDir(workFolder),
      m_strWorkDll(workFolder + QLatin1String(kEncoderWorkCopy)),
      m_strAppDll(programFolder + QLatin1String(kEncoderWorkCopy)), m_bitmapFolder(bitmapFolder)
{
    connect(m_engineLink, &EngineLink::message, this, &WindowRun::engineReport);
    connect(m_engineLink, &EngineLink::runFailed, this, [this] {
        engineReport({ENGINE_DONE, kRunFailed});
    });
    connect(m_engineStop, &EngineStop::finished, this, &WindowRun::finishStop);
}

WindowRun::~WindowRun() = default;

WindowRun::Activity WindowRun::activity() const
{
    if (m_batch.state().m_bConverting)
        return Activity::Converting;
    return m_chainActive ? Activity::Probing : Activity::Idle;
}

bool WindowRun::stopPending() const
{
    return m_engineStop->isPending();
}

bool WindowRun::prepareWorkCopy()
{
    bool ready = false;
    // A stale copy is written anew, but one another live window runs is only checked.
    if (!m_workCopyUsers.join(
            [this, &ready] { ready = WorkCopy::prepare(m_strAppDll, m_strWorkDll); }))
        ready = WorkCopy::ensure(m_strAppDll, m_strWorkDll);
    return ready || QFileInfo::exists(m_strAppDll);
}

void WindowRun::startWithOutputFolder(const QString& folder)
{
    m_strOutputDir = folder;
}

QString WindowRun::restoreEncoder()
{
    if (WorkCopy::ensure(m_strAppDll, m_strWorkDll))
        return {};
    // With the stored image at hand, the copy failed where it is written.
    if (WorkCopy::usableBytes(m_strAppDll))
        return QStringLiteral("The encoder cannot be written into the work folder:\r\n\r\n") +
               m_strWorkDir;
    return QStringLiteral("The encoder is missing and cannot be restored from:\r\n\r\n") +
           m_strAppDll;
}

QString WindowRun::runLogPath() const
{
    return WorkFolders::runLogFolder(m_strAppDir) + QLatin1String(kRunLogFile);
}

// --- the probe chain: one engine run per pending file, which proves that its first frame
// decodes and learns its length before the file is listed ---

void WindowRun::addSources(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    m_model->appendPending(paths);
    m_chainActive = true;
    Q_EMIT activityChanged(activity());
    queueProbe();
}

// The next step waits for the event loop, so work queued before it (repaints among it) is
// done before the next engine run starts.
void WindowRun::queueProbe()
{
    QMetaObject::invokeMethod(this, &WindowRun::probeNext, Qt::QueuedConnection);
}

void WindowRun::probeNext()
{
    // Closed meanwhile, or an engine run is under way: the chain goes on after it.
    if (m_closing || !m_chainActive || m_batch.state().m_bConverting || m_engineLink->runAlive())
        return;
    const int pending = m_model->listedCount();
    if (pending >= m_model->sourceCount()) {
        m_chainActive = false;
        m_engineFailureShown = false;
        Q_EMIT activityChanged(activity());
        return;
    }
    m_strProbeBitmap = probeBitmapPath(m_bitmapFolder, m_batch.beginProbe());
    QFile::remove(m_strProbeBitmap);
    launchEngine(probeCommand(m_strWorkDll, m_model->source(pending).path, m_strProbeBitmap));
}

void WindowRun::probeEnd(int duration)
{
    const int row = m_model->listedCount();
    if (row >= m_model->sourceCount())
        return;
    const QImage firstFrame = duration > 0 ? QImage(m_strProbeBitmap) : QImage();
    if (firstFrame.width() < 1 || firstFrame.height() < 1) {
        // An engine that could not be started has said so once already.
        if (!m_engineStartFailed)
            Q_EMIT noticeDue(QStringLiteral("Failed to load: ") + m_model->source(row).path,
                             kWarning, Notice::Information);
        m_model->dropPending(row);
    } else {
        QFile::remove(m_strProbeBitmap);
        m_model->listProbed(row, duration);
    }
    queueProbe();
}

// --- the batch ---

void WindowRun::convertOrStop(const BatchRequest& request)
{
    if (m_batch.state().m_bConverting) {
        if (m_engineStop->isPending() || m_questionDue)
            return;
        // Whatever the engine still says about this run is dropped; the window waits for its
        // answer in its event loop.
        m_engineLink->holdRun();
        m_engineStop->request(m_engineLink->runtimeFolder(), EngineStop::kAnswerBoundMs,
                              [this] { return m_engineLink->runAlive(); });
        return;
    }

    if (m_model->listedCount() == 0) {
        Q_EMIT noticeDue(QStringLiteral("No video file added!"), kWarning, Notice::Information);
        return;
    }
    m_strOutputDir = WorkFolders::withTrailingSeparator(request.outputFolderText);
    if (m_strOutputDir == QString(QLatin1Char(kPathSeparator)) ||
        !NativePath::isFolder(m_strOutputDir)) {
        Q_EMIT noticeDue(QStringLiteral("The output directory does not exists!"), kWarning,
                         Notice::Information);
        return;
    }
    const QString refusal =
        frameSizeRefusal(leadingNumber(request.widthText), leadingNumber(request.heightText));
    if (!refusal.isNull()) {
        Q_EMIT noticeDue(refusal, kWarning, Notice::Warning);
        return;
    }

    m_settings = request.settings;
    QList<int> lengths;
    for (int row = 0; row < m_model->listedCount(); ++row)
        lengths << m_model->jobLength(row);
    m_batch.beginBatch(lengths, m_clock.tickCount());
    m_batch.seeOutputFolder(m_model->sourcePaths().mid(0, m_model->listedCount()), m_strOutputDir,
                            outputExtension());
    Q_EMIT batchLengthChanged(m_batch.state().m_nTotalSeconds);
    Q_EMIT activityChanged(activity());
    startJob(0);
}

QString WindowRun::outputExtension() const
{
    return ProfileCatalogue::outputExtension(m_settings.outputType, m_settings.videoFormat);
}

// An older file at the output's name is not removed here: the engine replaces it only once
// the new output is whole, and only if it is still the file seen when the batch began.
void WindowRun::startJob(int row)
{
    const QString sourcePath = m_model->source(row).path;
    const std::optional<QString> outputPath =
        m_batch.nameOutput(sourcePath, m_model->sourcePaths(), m_strOutputDir, outputExtension());
    m_batch.beginJob(m_model->jobLength(row));
    noteJobStart(outputPath.value_or(QString()));
    if (!outputPath) {
        // The row fails with the reason, as a run whose engine could not be started.
        m_engineLink->beginRun(0);
        m_engineLink->failRunLater(OutputClaim::noFreeName(
            m_strOutputDir + OutputNaming::baseName(sourcePath) + outputExtension()));
        return;
    }
    launchEngine(buildConversionCommand(m_settings, m_model->jobRow(row), m_strWorkDll, sourcePath,
                                        *outputPath));
}

void WindowRun::launchEngine(const QByteArray& commandText)
{
    m_engineStartFailed = false;
    const bool probing = m_batch.state().m_bProbing;
    // A probe that hangs (a source that never ends) fails after its bound.
    m_engineLink->beginRun(probing ? kProbeRunBoundMs : 0);
    const QString handOff = m_strWorkDir + QLatin1String(kHandOffFile);
    const QString program = m_strAppDir + QLatin1String(kEngineProgram);
    if (!m_engineLink->ensureListening()) {
        reportStartFailure(QStringLiteral("The engine channel could not be opened:\r\n\r\n") +
                           m_engineLink->errorString());
    } else if (const QString missing = restoreEncoder(); !missing.isEmpty()) {
        reportStartFailure(missing);
    } else if (!HandOff::write(handOff, m_engineLink->windowNumber(), m_encoder, commandText,
                               probing)) {
        // The engine would find no job, or an old one.
        reportStartFailure(QStringLiteral("The job could not be handed to the engine:\r\n\r\n") +
                           handOff);
    } else if (qint64 engine = 0; !m_programStart.startDetached(program, &engine)) {
        reportStartFailure((QFileInfo::exists(program)
                                ? QStringLiteral("The engine program could not be started:\r\n\r\n")
                                : QStringLiteral("The engine program is missing:\r\n\r\n")) +
                           program);
    } else {
        m_engineLink->engineStarted(engine);
    }
}

// The run ends as failed once the window is back in its event loop, as a report of the
// engine would; the message is shown once per batch or probe chain.
void WindowRun::reportStartFailure(const QString& reason)
{
    m_engineStartFailed = true;
    if (!m_engineFailureShown) {
        m_engineFailureShown = true;
        Q_EMIT noticeDue(reason, kWarning, Notice::Warning);
    }
    m_engineLink->failRunLater(
        QString(reason).replace(QLatin1String("\r\n\r\n"), QLatin1String(" ")));
}

void WindowRun::engineReport(const Message& report)
{
    switch (m_batch.classify(report.code)) {
    case BatchRun::Report::Progress:
        progressStep(report.value);
        return;
    case BatchRun::Report::Placed:
        outputPlaced(report.value);
        return;
    case BatchRun::Report::ProbeEnd:
        probeEnd(report.value);
        return;
    case BatchRun::Report::JobEnd:
        jobEnd(report.value);
        return;
    case BatchRun::Report::Ignored:
        return;
    }
}

void WindowRun::progressStep(int jobPosition)
{
    const std::optional<ProgressReport> report = m_batch.progress(jobPosition, m_clock.tickCount());
    if (!report)
        return;
    m_model->setProgress(m_batch.state().m_nCurrentJob, report->percent);
    Q_EMIT positionChanged(report->position);
    if (report->timeText)
        Q_EMIT timeTextChanged(*report->timeText);
}

// The engine put the output under a numbered name: its own held another file by then. The
// row's Status tells where it is.
void WindowRun::outputPlaced(int number)
{
    if (m_jobOutput.isEmpty() || number < 2 || number > OutputClaim::kMaxNumber)
        return;
    m_jobOutput = OutputClaim::numberedPath(m_jobOutput, number);
    m_batch.notePlaced(m_jobOutput);
    m_model->setReason(m_batch.state().m_nCurrentJob,
                       QStringLiteral("saved as %1: its own name took another file while it "
                                      "was made")
                           .arg(m_jobOutput));
}

// A failed job's row reads "Failed" and the batch goes on.
void WindowRun::jobEnd(int endValue)
{
    const BatchRun::JobEnd end = m_batch.endJob(endValue, m_model->listedCount());
    m_model->setState(end.row, end.failed ? BatchModel::State::Failed : BatchModel::State::Done);
    if (end.failed)
        jobFailed(end.row);
    else if (const int lock = OutputClaim::holdPlaced(m_jobOutput); lock >= 0)
        m_placedOutputs << lock; // another run names around it while the batch lasts
    Q_EMIT positionChanged(end.doneSeconds);
    if (end.next)
        startJob(*end.next);
    else
        completeBatch();
}

void WindowRun::completeBatch()
{
    const BatchRun::Completion completion =
        m_batch.completion(m_model->listedCount(), m_strOutputDir);
    const QString caption = QStringLiteral("Conversion Completed");
    if (!completion.offersFolder) {
        Q_EMIT noticeDue(completion.text, caption, Notice::Warning);
        endCompletedBatch();
        return;
    }
    // The batch still runs, its controls locked, until the window has its answer.
    m_questionDue = true;
    Q_EMIT questionDue(completion.text, caption);
}

void WindowRun::answerQuestion(bool yes)
{
    if (!m_questionDue)
        return;
    m_questionDue = false;
    if (yes)
        Q_EMIT folderOpenRequested(m_strOutputDir);
    endCompletedBatch();
}

void WindowRun::endCompletedBatch()
{
    m_batch.endBatch();
    backToIdle();
}

// The engine answered that it stopped (and removed what it wrote), or the bound passed: an
// engine that did not answer (hung, or stopped by a signal) is ended with its encoder, and its
// partial output removed here, before the row reads "Stopped".
void WindowRun::finishStop(bool answered)
{
    if (!answered && m_engineLink->endEngineProcess(EngineLink::kEngineEndBoundMs))
        OutputClaim::removeAbandoned(m_jobOutput);
    m_engineLink->endRun();
    const int row = m_batch.state().m_nCurrentJob;
    m_batch.endBatch();
    backToIdle();
    m_model->setState(row, BatchModel::State::Stopped);
    Q_EMIT stopFinished();
}

void WindowRun::backToIdle()
{
    for (const int lock : std::as_const(m_placedOutputs))
        ::close(lock);
    m_placedOutputs.clear();
    if (m_chainActive)
        queueProbe(); // files added during the batch
    Q_EMIT activityChanged(activity());
    Q_EMIT positionChanged(0);
    Q_EMIT timeTextChanged(QStringLiteral("00:00:00"));
    m_engineFailureShown = false;
}

// --- failed jobs: the output goes, and the Status cell's tooltip says why ---

void WindowRun::noteJobStart(const QString& outputPath)
{
    const int row = m_batch.state().m_nCurrentJob;
    if (row == 0)
        m_runLog.forgetAwaited();
    m_jobOutput = outputPath;
    m_runLogMark = m_runLog.mark(runLogPath());
    // The reason of an earlier failure goes with it.
    m_model->setReason(row, QString());
}

// A failed job's engine removed what it wrote, unless it died first: then it is removed here.
// The output's own name never held any of it.
void WindowRun::jobFailed(int row)
{
    OutputClaim::removeAbandoned(m_jobOutput);
    if (row >= m_model->listedCount())
        return;
    if (const QString lost = m_engineLink->failure(); !lost.isEmpty()) {
        m_model->setReason(row, lost);
        return;
    }
    // The engine's own report: its log names why, in the entry it writes right after.
    m_model->setReason(row, QStringLiteral("the engine reported that the conversion failed"));
    const QString source = m_model->source(row).path;
    m_runLog.awaitReason(
        runLogPath(), m_runLogMark, m_jobOutput, [this, row, source](const QString& reason) {
            if (row < m_model->listedCount() && m_model->source(row).path == source &&
                m_model->source(row).state == BatchModel::State::Failed)
                m_model->setReason(row, reason);
        });
}

// --- closing ---

// Asks the engine of the run under way to stop and waits for it, a bounded time, taking no
// input meanwhile: the window is closing. What the run was writing is removed.
void WindowRun::endForClosing()
{
    m_closing = true;
    if (m_engineLink->runAlive()) {
        m_engineLink->holdRun();
        EngineStop stop;
        QEventLoop wait;
        bool answered = false;
        connect(&stop, &EngineStop::finished, &wait, [&answered, &wait](bool engineAnswered) {
            answered = engineAnswered;
            wait.quit();
        });
        stop.request(m_engineLink->runtimeFolder(), EngineStop::kAnswerBoundMs,
                     [this] { return m_engineLink->runAlive(); });
        if (stop.isPending())
            wait.exec(QEventLoop::ExcludeUserInputEvents);
        // As Stop does: an engine that did not answer goes with its encoder.
        if (!answered)
            m_engineLink->endEngineProcess(EngineLink::kEngineEndBoundMs);
        m_engineLink->endRun();
        if (m_batch.state().m_bProbing)
            QFile::remove(m_strProbeBitmap);
        else
            OutputClaim::removeAbandoned(m_jobOutput);
    }
    m_workCopyUsers.leave([this] { QFile::remove(m_strWorkDll); });
}
