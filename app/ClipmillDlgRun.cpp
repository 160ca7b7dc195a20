// Engine runs of the window: the job hand-off, the launch, and the engine's reports.
#include "app/ClipmillDlg.h"

#include "app/Shell.h"
#include "contract/EngineProtocol.h"
#include "contract/HandOff.h"
#include "contract/LeadingNumber.h"
#include "profiles/ProfileCatalogue.h"
#include "run/EngineLink.h"
#include "run/EngineStop.h"
#include "sources/SourceColumns.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QUrl>

#include <algorithm>

using namespace EngineProtocol;

void CClipmillDlg::CreateEngineLink()
{
    m_engineLink = new EngineLink(this);
    connect(m_engineLink, &EngineLink::runFailed, this, &CClipmillDlg::OnEngineLost);
    m_engineStop = new EngineStop(this);
    connect(m_engineStop, &EngineStop::finished, this, &CClipmillDlg::FinishStop);
}

QString CClipmillDlg::OutputPathFor(const QString& sourcePath)
{
    QStringList sources;
    for (int row = 0; row < m_listData->topLevelItemCount(); ++row)
        sources << m_listData->topLevelItem(row)->text(kDataPath);
    return m_batch.nameOutput(
        sourcePath, sources, m_strOutputDir,
        ProfileCatalogue::outputExtension(m_comboOutputType->currentIndex(),
                                          m_comboVideoFormat->currentIndex()));
}

void CClipmillDlg::StartJob(const QString& sourcePath)
{
    const QString outputPath = OutputPathFor(sourcePath);
    QFile::remove(outputPath);
    const QByteArray command = BuildCommand(sourcePath, outputPath);
    const QTreeWidgetItem* row = m_listData->topLevelItem(m_batch.m_nCurrentJob);
    m_batch.beginJob(leadingNumber(row->text(kDataEnd)) - leadingNumber(row->text(kDataStart)));
    NoteJobStart(outputPath);
    LaunchEngine(command);
}

void CClipmillDlg::LaunchEngine(const QByteArray& commandText)
{
    m_bEngineStartFailed = false;
    // A probe that hangs (a source that never ends) fails after its bound.
    m_engineLink->beginRun(m_batch.m_bProbing ? kProbeRunBoundMs : 0);
    const QString handOff = m_strWorkDir + QLatin1String(kHandOffFile);
    const QString program = m_strAppDir + QLatin1String(kEngineProgram);
    if (!m_engineLink->isListening()) {
        ReportEngineStartFailure(QStringLiteral("The engine channel could not be opened:\r\n\r\n") +
                                 m_engineLink->errorString());
    } else if (const QString missing = RestoreEncoder(); !missing.isEmpty()) {
        ReportEngineStartFailure(missing);
    } else if (!HandOff::write(handOff, m_engineLink->windowNumber(), m_encoder, commandText,
                               m_batch.m_bProbing)) {
        // The engine would find no job, or an old one.
        ReportEngineStartFailure(
            QStringLiteral("The job could not be handed to the engine:\r\n\r\n") + handOff);
    } else if (!m_shell.startDetached(program)) {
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
    if (!m_bEngineFailureShown) {
        m_bEngineFailureShown = true;
        m_shell.messageBox(this, reason, QStringLiteral("Warning"), QMessageBox::Warning,
                           QMessageBox::Ok);
    }
    m_engineLink->failRunLater(
        QString(reason).replace(QLatin1String("\r\n\r\n"), QLatin1String(" ")));
}

void CClipmillDlg::OnEngineLost()
{
    OnEngineMessage(ENGINE_DONE, kRunFailed);
}

void CClipmillDlg::OnEngineMessage(int wParam, int lParam)
{
    switch (m_batch.classify(wParam)) {
    case BatchRun::Report::Progress:
        ProgressStep(lParam);
        return;
    case BatchRun::Report::ProbeEnd:
        ProbeEnd(lParam);
        return;
    case BatchRun::Report::JobEnd:
        JobEndStep(lParam);
        return;
    case BatchRun::Report::Ignored:
        return;
    }
}

void CClipmillDlg::ProgressStep(int jobPosition)
{
    const std::optional<ProgressReport> report = m_batch.progress(jobPosition, m_shell.tickCount());
    if (!report)
        return;
    m_listFiles->topLevelItem(m_batch.m_nCurrentJob)
        ->setText(kFileStatus, QString::asprintf("%d%%", report->percent));
    // The bar stays full for a position past the batch's end, as the Win32 bar does.
    m_progress->setValue(
        std::clamp(report->position, m_progress->minimum(), m_progress->maximum()));
    if (report->timeText)
        m_staticTime->setText(*report->timeText);
}

// A failed job's row reads "Failed" and the batch goes on.
void CClipmillDlg::JobEndStep(int endValue)
{
    const BatchRun::JobEnd end = m_batch.endJob(endValue, m_listFiles->topLevelItemCount());
    m_listFiles->topLevelItem(end.row)->setText(kFileStatus, end.failed ? QStringLiteral("Failed")
                                                                        : QStringLiteral("Done"));
    if (end.failed)
        OnJobFailed(end.row);
    m_progress->setValue(end.doneSeconds);
    if (end.next)
        StartJob(m_listData->topLevelItem(*end.next)->text(kDataPath));
    else
        CompleteBatch();
}

void CClipmillDlg::CompleteBatch()
{
    const BatchRun::Completion completion =
        m_batch.completion(m_listFiles->topLevelItemCount(), m_strOutputDir);
    const QMessageBox::StandardButton answer = m_shell.messageBox(
        this, completion.text, QStringLiteral("Conversion Completed"),
        completion.offersFolder ? QMessageBox::Question : QMessageBox::Warning,
        completion.offersFolder ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok);
    if (completion.offersFolder && answer == QMessageBox::Yes)
        m_shell.openUrl(QUrl::fromLocalFile(m_strOutputDir));
    EnableControls(true, true);
    m_progress->setValue(0);
    m_batch.endBatch();
    m_staticTime->setText(QStringLiteral("00:00:00"));
    m_bEngineFailureShown = false;
}
