// A job that fails: its output goes, and its "Failed" cell says why as its tooltip.
#include "app/ClipmillDlg.h"

#include "contract/EngineProtocol.h"
#include "contract/WorkFolders.h"
#include "run/EngineLink.h"
#include "sources/SourceColumns.h"

#include <QFile>
#include <QTreeWidget>

namespace
{

const QString kFailed = QStringLiteral("Failed");

} // namespace

QString CClipmillDlg::RunLogPath() const
{
    return WorkFolders::runLogFolder(m_strAppDir) + QLatin1String(EngineProtocol::kRunLogFile);
}

void CClipmillDlg::NoteJobStart(const QString& outputPath)
{
    if (m_batch.m_nCurrentJob == 0)
        m_runLog.forgetAwaited();
    m_strJobOutput = outputPath;
    m_nRunLogMark = m_runLog.mark(RunLogPath());
    // The reason of an earlier failure goes with it; a cell without one is left untouched.
    QTreeWidgetItem* item = m_listFiles->topLevelItem(m_batch.m_nCurrentJob);
    if (item && !item->toolTip(kFileStatus).isEmpty())
        item->setToolTip(kFileStatus, QString());
}

// What a failed job wrote is no conversion: it is removed, as Stop removes a partial file.
void CClipmillDlg::OnJobFailed(int row)
{
    QFile::remove(m_strJobOutput);
    QTreeWidgetItem* item = m_listFiles->topLevelItem(row);
    if (!item)
        return;
    if (const QString lost = m_engineLink->failure(); !lost.isEmpty()) {
        item->setToolTip(kFileStatus, lost);
        return;
    }
    // The engine's own report: its log names why, in the entry it writes right after.
    item->setToolTip(kFileStatus, QStringLiteral("the engine reported that the conversion failed"));
    const QString source = item->text(kFilePath);
    m_runLog.awaitReason(
        RunLogPath(), m_nRunLogMark, m_strJobOutput, [this, row, source](const QString& reason) {
            QTreeWidgetItem* failed = m_listFiles->topLevelItem(row);
            if (failed && failed->text(kFilePath) == source && failed->text(kFileStatus) == kFailed)
                failed->setToolTip(kFileStatus, reason);
        });
}
