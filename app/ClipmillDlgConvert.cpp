// The Convert/Stop button, the locking of the controls and the output folder chooser.
#include "app/ClipmillDlg.h"

#include "app/Shell.h"
#include "contract/LeadingNumber.h"
#include "contract/PathSeparator.h"
#include "contract/WorkFolders.h"
#include "profiles/ProfileCatalogue.h"
#include "resources/ControlIds.h"
#include "run/EngineLink.h"
#include "run/EngineStop.h"
#include "run/FrameSizeRules.h"
#include "sources/SourceColumns.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>

#include <array>

namespace
{

// Locked while a batch or a probe chain runs, together with the option lists: everything a
// later job's command is built from, so no click mid-batch changes the next file.
constexpr std::array<int, 9> kBatchEditingControls{
    ControlId::kAdd,           ControlId::kRemove,       ControlId::kClear,
    ControlId::kEdit,          ControlId::kOutputFolder, ControlId::kBrowseOutput,
    ControlId::kQualitySlider, ControlId::kOriginalSize, ControlId::kCustomSize};

} // namespace

void CClipmillDlg::OnConvert()
{
    if (m_batch.m_bConverting) {
        if (m_engineStop->isPending())
            return;
        // Whatever the engine still says about this run is dropped; the window waits for its
        // answer in its event loop.
        m_engineLink->holdRun();
        m_engineStop->request(m_engineLink->runtimeFolder(), EngineStop::kAnswerBoundMs,
                              [this] { return m_engineLink->runAlive(); });
        return;
    }

    const auto warn = [this](const char* text, QMessageBox::Icon icon) {
        m_shell.messageBox(this, QString::fromLatin1(text), QStringLiteral("Warning"), icon,
                           QMessageBox::Ok);
    };
    if (m_listFiles->topLevelItemCount() == 0) {
        warn("No video file added!", QMessageBox::Information);
        return;
    }
    m_strOutputDir = WorkFolders::withTrailingSeparator(m_editOutputDir->text());
    if (m_strOutputDir == QString(QLatin1Char(kPathSeparator)) ||
        !QFileInfo(m_strOutputDir).isDir()) {
        warn("The output directory does not exists!", QMessageBox::Information);
        return;
    }
    const int width = leadingNumber(m_editWidth->text());
    const int height = leadingNumber(m_editHeight->text());
    if (const QString refusal = frameSizeRefusal(width, height); !refusal.isNull()) {
        warn(refusal.toLatin1().constData(), QMessageBox::Warning);
        return;
    }

    m_batch.beginBatch(JobLengths(), m_shell.tickCount());
    m_progress->setRange(0, m_batch.m_nTotalSeconds);
    m_progress->setValue(0);
    EnableControls(false, true);
    StartJob(m_listData->topLevelItem(0)->text(kDataPath));
}

// The engine answered that it stopped, or the bound passed: hanging up on it then ends an
// engine that did not answer, with its encoder.
void CClipmillDlg::FinishStop()
{
    m_engineLink->endRun();
    m_batch.endBatch();
    EnableControls(true, true);
    m_progress->setValue(0);
    m_listFiles->topLevelItem(m_batch.m_nCurrentJob)
        ->setText(kFileStatus, QStringLiteral("Stopped"));
    m_staticTime->setText(QStringLiteral("00:00:00"));
    m_bEngineFailureShown = false;
}

QList<int> CClipmillDlg::JobLengths() const
{
    QList<int> lengths;
    for (int row = 0; row < m_listFiles->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* data = m_listData->topLevelItem(row);
        lengths << leadingNumber(data->text(kDataEnd)) - leadingNumber(data->text(kDataStart));
    }
    return lengths;
}

void CClipmillDlg::EnableControls(bool enable, bool relabel)
{
    for (int id : kBatchEditingControls)
        control(id)->setEnabled(enable);
    QWidget* convert = control(ControlId::kConvert);
    if (relabel)
        qobject_cast<QPushButton*>(convert)->setText(enable ? QStringLiteral("&Start")
                                                            : QStringLiteral("&Stop"));
    else
        convert->setEnabled(enable);

    const int outputType = m_comboOutputType->currentIndex();
    m_comboOutputType->setEnabled(enable);
    m_comboChannels->setEnabled(enable);
    m_comboVideoFormat->setEnabled(enable && outputType != ProfileCatalogue::Avi &&
                                   outputType != ProfileCatalogue::Mp3);
    m_comboQuality->setEnabled(enable);
    m_comboFrameSize->setEnabled(enable && outputType != ProfileCatalogue::Mp3);
    const bool customSize = m_comboVideoFormat->currentIndex() == ProfileCatalogue::GeneralMp4 &&
                            m_comboFrameSize->currentIndex() == ProfileCatalogue::CustomSize;
    m_editWidth->setEnabled(enable && customSize);
    m_editHeight->setEnabled(enable && customSize);
}

void CClipmillDlg::OnBrowseOutput()
{
    const QString folder = m_shell.chooseFolder(this, QStringLiteral("Choose Folder:"));
    if (folder.isEmpty())
        return;
    m_editOutputDir->setText(WorkFolders::withTrailingSeparator(folder));
}
