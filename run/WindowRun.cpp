#include "run/WindowRun.h"

#include "contract/EngineProtocol.h"
#include "contract/HandOff.h"
#include "contract/LeadingNumber.h"
#include "contract/OutputClaim.h"
#include "contract/PathSeparator.h"
#include "contract/WorkCopy.h"
#include "contract/WorkFolders.h"
#include "profiles/CommandBuilders.h"
#include "profiles/ProfileCatalogue.h"
#include "run/EngineLink.h"
#include "run/EngineStop.h"
#include "run/FrameSizeRules.h"
#include "run/ProbeCommand.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QImage>

using namespace EngineProtocol;

namespace
{

const QString kFailed = QStringLiteral("Failed");
const QString kWarning = QStringLiteral("Warning");
// How long a killed engine may take to be gone.
constexpr int kEngineEndBoundMs = 1000;

} // namespace

WindowRun::WindowRun(Window& window, const QString& programFolder, const QString& workFolder,
                     const QString& bitmapFolder, QObject* parent)
    : QObject(parent), m_window(window), m_engineLink(new EngineLink(this)),
      m_engineStop(new EngineStop(this)), m_strAppDir(programFolder), m_strWorkDir(workFolder),
      m_strWorkDll(workFolder + QLatin1String(kEncoderWorkCopy)),
      m_strAppDll(programFolder + QLatin1String(kEncoderWorkCopy)), m_strBitmapDir(bitmapFolder)
{
    connect(m_engineLink, &EngineLink::message, this, &WindowRun::engineReport);
    connect(m_engineLink, &EngineLink::runFailed, this,
            [this] { engineReport(ENGINE_DONE, kRunFailed); });
    connect(m_engineStop, &EngineStop::finished, this, &WindowRun::finishStop);
}

WindowRun::~WindowRun() = default;

WindowRun::Activity WindowRun::activity() const
{
    if (m_batch.state().m_bConverting)
        return Activity::Converting;
    return m_bChainActive ? Activity::Probing : Activity::Idle;
}

bool WindowRun::stopPending() const
{
    return m_engineStop->isPending();
}

bool WindowRun::prepareWorkCopy()
{
    return WorkCopy::prepare(m_strAppDll, m_strWorkDll) || QFileInfo::exists(m_strAppDll);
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

void WindowRun::probePending()
{
    m_bChainActive = true;
    m_window.showActivity(activity());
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
    if (m_bClosing || !m_bChainActive || m_batch.state().m_bConverting || m_engineLink->runAlive())
        return;
    const int pending = m_window.listedCount();
    if (pending >= m_window.sourceCount()) {
        m_bChainActive = false;
        m_bEngineFailureShown = false;
        m_window.showActivity(activity());
        return;
    }
    m_strProbeBitmap = probeBitmapPath(m_strBitmapDir, m_batch.beginProbe());
    QFile::remove(m_strProbeBitmap);
    launchEngine(probeCommand(m_strWorkDll, m_window.sourcePath(pending), m_strProbeBitmap));
}

void WindowRun::probeEnd(int duration)
{
    const int row = m_window.listedCount();
    if (row >= m_window.sourceCount())
        return;
    const QImage firstFrame = duration > 0 ? QImage(m_strProbeBitmap) : QImage();
    if (firstFrame.width() < 1 || firstFrame.height() < 1) {
        // An engine that could not be started has said so once already.
        if (!m_bEngineStartFailed)
            m_window.tell(QStringLiteral("Failed to load: ") + m_window.sourcePath(row), kWarning,
                          Notice::Information);
        m_window.dropPending(row);
    } else {
        QFile::remove(m_strProbeBitmap);
        m_window.listProbed(row, duration);
    }
    queueProbe();
}

// --- the batch ---

void WindowRun::convertOrStop(const BatchRequest& request)
{
    if (m_batch.state().m_bConverting) {
        if (m_engineStop->isPending())
            return;
        // Whatever the engine still says about this run is dropped; the window waits for its
        // answer in its event loop.
        m_engineLink->holdRun();
        m_engineStop->request(m_engineLink->runtimeFolder(), EngineStop::kAnswerBoundMs,
                              [this] { return m_engineLink->runAlive(); });
        return;
    }

    if (m_window.listedCount() == 0) {
        m_window.tell(QStringLiteral("No video file added!"), kWarning, Notice::Information);
        return;
    }
    m_strOutputDir = WorkFolders::withTrailingSeparator(request.outputFolderText);
    if (m_strOutputDir == QString(QLatin1Char(kPathSeparator)) ||
        !QFileInfo(m_strOutputDir).isDir()) {
        m_window.tell(QStringLiteral("The output directory does not exists!"), kWarning,
                      Notice::Information);
        return;
    }
    const QString refusal =
        frameSizeRefusal(leadingNumber(request.widthText), leadingNumber(request.heightText));
    if (!refusal.isNull()) {
        m_window.tell(refusal, kWarning, Notice::Warning);
        return;
    }

    m_settings = request.settings;
    QList<int> lengths;
    for (int row = 0; row < m_window.listedCount(); ++row) {
        const JobRow job = m_window.jobRow(row);
        lengths << leadingNumber(job.endText) - leadingNumber(job.startText);
    }
    m_batch.beginBatch(lengths, m_window.tickCount());
    m_window.showBatchLength(m_batch.state().m_nTotalSeconds);
    m_window.showActivity(activity());
    startJob(0);
}

QByteArray WindowRun::commandFor(const ConversionSettings& settings, const QString& sourcePath,
                                 const QString& outputPath) const
{
    const JobRow row = m_batch.state().m_nCurrentJob < m_window.sourceCount()
                           ? m_window.jobRow(m_batch.state().m_nCurrentJob)
                           : JobRow();
    return buildConversionCommand(settings, row, m_strWorkDll, sourcePath, outputPath);
}

QString WindowRun::outputPathFor(const QString& sourcePath)
{
    QStringList sources;
    for (int row = 0; row < m_window.sourceCount(); ++row)
        sources << m_window.sourcePath(row);
    return m_batch.nameOutput(
        sourcePath, sources, m_strOutputDir,
        ProfileCatalogue::outputExtension(m_settings.outputType, m_settings.videoFormat));
}

void WindowRun::startJob(int row)
{
    const QString sourcePath = m_window.sourcePath(row);
    const QString outputPath = outputPathFor(sourcePath);
    QFile::remove(outputPath);
    const QByteArray command = commandFor(m_settings, sourcePath, outputPath);
    const JobRow job = m_window.jobRow(row);
    m_batch.beginJob(leadingNumber(job.endText) - leadingNumber(job.startText));
    noteJobStart(outputPath);
    launchEngine(command);
}

void WindowRun::launchEngine(const QByteArray& commandText)
{
    m_bEngineStartFailed = false;
    const bool probing = m_batch.state().m_bProbing;
    // A probe that hangs (a source that never ends) fails after its bound.
    m_engineLink->beginRun(probing ? kProbeRunBoundMs : 0);
    const QString handOff = m_strWorkDir + QLatin1String(kHandOffFile);
    const QString program = m_strAppDir + QLatin1String(kEngineProgram);
    if (!m_engineLink->isListening()) {
        reportStartFailure(QStringLiteral("The engine channel could not be opened:\r\n\r\n") +
                           m_engineLink->errorString());
    } else if (const QString missing = restoreEncoder(); !missing.isEmpty()) {
        reportStartFailure(missing);
    } else if (!HandOff::write(handOff, m_engineLink->windowNumber(), m_encoder, commandText,
                               probing)) {
        // The engine would find no job, or an old one.
        reportStartFailure(QStringLiteral("The job could not be handed to the engine:\r\n\r\n") +
                           handOff);
    } else if (qint64 engine = 0; !m_window.startProgram(program, &engine)) {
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
    m_bEngineStartFailed = true;
    if (!m_bEngineFailureShown) {
        m_bEngineFailureShown = true;
        m_window.tell(reason, kWarning, Notice::Warning);
    }
    m_engineLink->failRunLater(
        QString(reason).replace(QLatin1String("\r\n\r\n"), QLatin1String(" ")));
}

void WindowRun::engineReport(int wParam, int lParam)
{
    switch (m_batch.classify(wParam)) {
    case BatchRun::Report::Progress:
        progressStep(lParam);
        return;
    case BatchRun::Report::ProbeEnd:
        probeEnd(lParam);
        return;
    case BatchRun::Report::JobEnd:
        jobEnd(lParam);
        return;
    case BatchRun::Report::Ignored:
        return;
    }
}

void WindowRun::progressStep(int jobPosition)
{
    const std::optional<ProgressReport> report =
        m_batch.progress(jobPosition, m_window.tickCount());
    if (!report)
        return;
    m_window.showStatus(m_batch.state().m_nCurrentJob, QString::asprintf("%d%%", report->percent));
    m_window.showPosition(report->position);
    if (report->timeText)
        m_window.showTime(*report->timeText);
}

// A failed job's row reads "Failed" and the batch goes on.
void WindowRun::jobEnd(int endValue)
{
    const BatchRun::JobEnd end = m_batch.endJob(endValue, m_window.listedCount());
    m_window.showStatus(end.row, end.failed ? kFailed : QStringLiteral("Done"));
    if (end.failed)
        jobFailed(end.row);
    m_window.showPosition(end.doneSeconds);
    if (end.next)
        startJob(*end.next);
    else
        completeBatch();
}

void WindowRun::completeBatch()
{
    const BatchRun::Completion completion =
        m_batch.completion(m_window.listedCount(), m_strOutputDir);
    const QString caption = QStringLiteral("Conversion Completed");
    if (!completion.offersFolder)
        m_window.tell(completion.text, caption, Notice::Warning);
    else if (m_window.ask(completion.text, caption))
        m_window.openFolder(m_strOutputDir);
    m_batch.endBatch();
    backToIdle();
}

// The engine answered that it stopped (and removed what it wrote), or the bound passed: an
// engine that did not answer (hung, or stopped by a signal) is ended with its encoder, and its
// partial output removed here, before the row reads "Stopped".
void WindowRun::finishStop(bool answered)
{
    if (!answered && m_engineLink->endEngineProcess(kEngineEndBoundMs))
        OutputClaim::removeAbandoned(m_strJobOutput);
    m_engineLink->endRun();
    const int row = m_batch.state().m_nCurrentJob;
    m_batch.endBatch();
    backToIdle();
    m_window.showStatus(row, QStringLiteral("Stopped"));
    Q_EMIT stopFinished();
}

void WindowRun::backToIdle()
{
    if (m_bChainActive)
        queueProbe(); // files added during the batch
    m_window.showActivity(activity());
    m_window.showPosition(0);
    m_window.showTime(QStringLiteral("00:00:00"));
    m_bEngineFailureShown = false;
}

// --- failed jobs: the output goes, and the Status cell's tooltip says why ---

void WindowRun::noteJobStart(const QString& outputPath)
{
    const int row = m_batch.state().m_nCurrentJob;
    if (row == 0)
        m_runLog.forgetAwaited();
    m_strJobOutput = outputPath;
    m_nRunLogMark = m_runLog.mark(runLogPath());
    // The reason of an earlier failure goes with it.
    if (row < m_window.listedCount() && !m_window.shownReason(row).isEmpty())
        m_window.showReason(row, QString());
}

// A failed job's engine removed what it wrote, unless it died first: then it is removed here.
// The output's own name never held any of it.
void WindowRun::jobFailed(int row)
{
    OutputClaim::removeAbandoned(m_strJobOutput);
    if (row >= m_window.listedCount())
        return;
    if (const QString lost = m_engineLink->failure(); !lost.isEmpty()) {
        m_window.showReason(row, lost);
        return;
    }
    // The engine's own report: its log names why, in the entry it writes right after.
    m_window.showReason(row, QStringLiteral("the engine reported that the conversion failed"));
    const QString source = m_window.sourcePath(row);
    m_runLog.awaitReason(
        runLogPath(), m_nRunLogMark, m_strJobOutput, [this, row, source](const QString& reason) {
            if (row < m_window.listedCount() && m_window.sourcePath(row) == source &&
                m_window.shownStatus(row) == kFailed)
                m_window.showReason(row, reason);
        });
}

// --- closing ---

// Asks the engine of the run under way to stop and waits for it, a bounded time, taking no
// input meanwhile: the window is closing. What the run was writing is removed.
void WindowRun::endForClosing()
{
    m_bClosing = true;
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
            m_engineLink->endEngineProcess(kEngineEndBoundMs);
        m_engineLink->endRun();
        if (m_batch.state().m_bProbing)
            QFile::remove(m_strProbeBitmap);
        else
            OutputClaim::removeAbandoned(m_strJobOutput);
    }
    QFile::remove(m_strWorkDll);
}
