// Engine runs of the window: the job hand-off, the launch, and the engine's reports.
#include "app/ClipmillDlg.h"

#include "app/ProfileFile.h"
#include "app/Shell.h"
#include "run/EngineLink.h"
#include "run/EngineProtocol.h"
#include "run/OutputNaming.h"
#include "run/ProgressReport.h"
#include "run/RunCells.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

using namespace EngineProtocol;

// The window is the link's parent and so deletes it. A lost run goes through OnEngineLost into the
// same path as an ordinary end.
void CClipmillDlg::CreateEngineLink()
{
    m_engineLink = new EngineLink(this);
    connect(m_engineLink, &EngineLink::runFailed, this, &CClipmillDlg::OnEngineLost);
}

// The job's output path. It never names a file of the batch: neither an output named
// before in this batch nor any source, so no output overwrites another and no source is
// deleted. A file left by an earlier batch is replaced.
QString CClipmillDlg::OutputPathFor(const QString& sourcePath) const
{
    // Works on a copy, so the sources' keys count for this search without entering the batch's own
    // list.
    QStringList taken = m_batchOutputs;
    for (int row = 0; row < m_listData->topLevelItemCount(); ++row)
        taken << OutputNaming::fileKeys(m_listData->topLevelItem(row)->text(kDataPath));
    const auto isTaken = [&taken](const QString& path) {
        const QStringList keys = OutputNaming::fileKeys(path);
        return std::any_of(keys.begin(), keys.end(),
                           [&taken](const QString& key) { return taken.contains(key); });
    };
    return OutputNaming::distinctOutputPath(
        m_strOutputDir, OutputNaming::baseName(sourcePath),
        OutputNaming::extension(m_comboOutputType->currentIndex(),
                                m_comboVideoFormat->currentIndex()),
        isTaken);
}

// Prepares the job of row m_nCurrentJob, which the caller must have set, and launches it. The
// result arrives later through OnEngineMessage.
void CClipmillDlg::StartJob(const QString& sourcePath)
{
    const QString outputPath = OutputPathFor(sourcePath);
    // Reserved before the launch, so a later source with the same base name gets another path.
    m_batchOutputs << OutputNaming::fileKeys(outputPath);
    // A file left by an earlier batch goes before the engine starts. Mostly there is none, and the
    // result is not read.
    QFile::remove(outputPath);
    const QByteArray command = BuildCommand(sourcePath, outputPath);
    const QTreeWidgetItem* row = m_listData->topLevelItem(m_nCurrentJob);
    // A start of 10 and an end of 70 give 60, the amount JobEndStep adds to the done seconds.
    m_nJobDuration = cellNumber(row->text(kDataEnd)) - cellNumber(row->text(kDataStart));
    // Must be cleared before LaunchEngine, which writes the flag into the hand-off file;
    // OnEngineMessage also uses it to tell a job's end from a probe's.
    m_bProbing = false;
    LaunchEngine(command);
}

// Writes the whole hand-off file before starting the program, so the engine finds the link's
// number, the encoded command and the probe flag in place. A failure is not returned to the caller
// but arrives as a failed run.
void CClipmillDlg::LaunchEngine(const QByteArray& commandText)
{
    const QString handOff = m_strWorkDir + QLatin1String(kHandOffFile);
    const QString section = QLatin1String(kHandOffSection);
    ProfileFile::writeText(handOff, section, QStringLiteral("W"),
                           QString::number(m_engineLink->windowNumber()));
    ProfileFile::writeText(handOff, section, QStringLiteral("C"),
                           QString::fromLatin1(m_encoder.Encode(commandText)));
    ProfileFile::writeText(handOff, section, QStringLiteral("M"),
                           m_bProbing ? QStringLiteral("1") : QStringLiteral("0"));

    m_bEngineStartFailed = false;
    // The run must be open before the program starts: the link turns away connections while no run
    // is open, and failRunLater acts only on an open one.
    m_engineLink->beginRun();
    const QString program = m_strAppDir + QLatin1String(kEngineProgram);
    // Checked first, so no engine is started that could not report back.
    if (!m_engineLink->isListening()) {
        ReportEngineStartFailure(QStringLiteral("The engine channel could not be opened:\r\n\r\n") +
                                 m_engineLink->errorString());
    } else if (!m_shell.startDetached(program)) {
        // The file is looked for only after the start has failed, to choose between the two texts.
        ReportEngineStartFailure(
            (QFileInfo::exists(program)
                 ? QStringLiteral("The engine program could not be started:\r\n\r\n")
                 : QStringLiteral("The engine program is missing:\r\n\r\n")) +
            program);
    }
}

// The run ends as failed once the window is back in its event loop, as a report of the
// engine would; the message is shown once per batch or probe chain.
void CClipmillDlg::ReportEngineStartFailure(const QString& reason)
{
    m_bEngineStartFailed = true;
    // The flag lasts until the batch completes or is stopped. With 5 files and no engine program,
    // all 5 rows turn to "Failed" but one message appears.
    if (!m_bEngineFailureShown) {
        m_bEngineFailureShown = true;
        m_shell.messageBox(this, reason, QStringLiteral("Warning"), QMessageBox::Warning,
                           QMessageBox::Ok);
    }
    // Failing at once would call JobEndStep from inside StartJob, one level deeper for each row;
    // going through the event loop lets StartJob return first.
    m_engineLink->failRunLater();
}

// A lost engine is turned into an ordinary end report with kRunFailed, so a probe or a job
// finishes through its usual step.
void CClipmillDlg::OnEngineLost()
{
    OnEngineMessage(ENGINE_DONE, kRunFailed);
}

// ENGINE_DONE ends both probes and jobs, so the probe flag decides which step runs. Other codes
// are ignored.
void CClipmillDlg::OnEngineMessage(int wParam, int lParam)
{
    if (wParam == ENGINE_PROGRESS)
        ProgressStep(lParam);
    else if (wParam == ENGINE_DONE && m_bProbing)
        ProbeEnd(lParam);
    else if (wParam == ENGINE_DONE)
        JobEndStep(lParam);
}

void CClipmillDlg::ProgressStep(int jobPosition)
{
    // A position that arrives outside a batch must not touch the rows or the bar.
    if (!m_bConverting)
        return;
    m_nJobPosition = jobPosition;
    BatchProgress progress;
    progress.jobPosition = m_nJobPosition;
    progress.jobDuration = m_nJobDuration;
    progress.doneSeconds = m_nDoneSeconds;
    progress.totalSeconds = m_nTotalSeconds;
    progress.startTick = m_dwStartTick;
    progress.nowTick = m_shell.tickCount();
    const std::optional<ProgressReport> report = progressReport(progress);
    // Without a report, the row, the bar and the time all keep what they show.
    if (!report)
        return;
    m_listFiles->topLevelItem(m_nCurrentJob)
        ->setText(kFileStatus, QString::asprintf("%d%%", report->percent));
    // The bar stays full for a position past the batch's end, as the platform's bar does.
    m_progress->setValue(
        std::clamp(report->position, m_progress->minimum(), m_progress->maximum()));
    // The time text may be absent on its own; the label then keeps its last value.
    if (report->timeText)
        m_staticTime->setText(*report->timeText);
}

// A negative end value is a failed conversion: its row reads "Failed" and the batch goes on.
void CClipmillDlg::JobEndStep(int endValue)
{
    const bool failed = endValue < 0;
    if (failed)
        ++m_nFailedJobs;
    m_listFiles->topLevelItem(m_nCurrentJob)
        ->setText(kFileStatus, failed ? QStringLiteral("Failed") : QStringLiteral("Done"));
    // Counted for failed jobs too, so the bar reaches the end of the batch: 100 done and a job of
    // 60 give 160.
    m_nDoneSeconds += m_nJobDuration;
    m_progress->setValue(m_nDoneSeconds);
    // Raised before the comparison: with 3 rows, the end of row 2 makes it 3 and completes the
    // batch, while the end of row 1 starts row 2.
    m_nCurrentJob += 1;
    if (m_nCurrentJob == m_listFiles->topLevelItemCount())
        CompleteBatch();
    else
        StartJob(m_listData->topLevelItem(m_nCurrentJob)->text(kDataPath));
}

// Asks about the folder first and then brings the window back to its idle state: controls open,
// button reading Start, bar and time at zero.
void CClipmillDlg::CompleteBatch()
{
    const QString head =
        m_nFailedJobs == 0
            ? QStringLiteral("All files have been converted and saved to:")
            : QStringLiteral("%1 of %2 files failed to convert. The others have been saved to:")
                  .arg(m_nFailedJobs)
                  .arg(m_listFiles->topLevelItemCount());
    // The text names m_strOutputDir as it was taken when the batch started, and the same folder is
    // opened on Yes.
    const QMessageBox::StandardButton answer =
        m_shell.messageBox(this,
                           head + QStringLiteral("\r\n\r\n") + m_strOutputDir +
                               QStringLiteral("\r\n\r\nOpen the folder now?"),
                           QStringLiteral("Conversion Completed"), QMessageBox::Question,
                           QMessageBox::Yes | QMessageBox::No);
    if (answer == QMessageBox::Yes)
        m_shell.openUrl(QUrl::fromLocalFile(m_strOutputDir));
    EnableControls(true, true);
    m_progress->setValue(0);
    m_bConverting = false;
    m_staticTime->setText(QStringLiteral("00:00:00"));
    // Cleared with the batch, so a failure in the next one is shown again.
    m_bEngineFailureShown = false;
}
