// The Convert/Stop button, the locking of the controls and the output folder chooser.
#include "app/ClipmillDlg.h"

#include "app/PathSeparator.h"
#include "app/Shell.h"
#include "app/WorkFolders.h"
#include "run/EngineLink.h"
#include "run/EngineStop.h"
#include "run/RunCells.h"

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

// The engine ends its encoder within a second of the request; this leaves room for that.
constexpr int kStopAnswerBoundMs = 3000;

// Kept out of the list below because this button stays usable during a batch, as Stop.
constexpr int kConvertButton = 1010;
constexpr std::array<int, 7> kBatchEditingControls{1000, 1001, 1002, 1003, 1007, 1008, 1066};

// These are positions in the combo boxes, so they must follow the order of the entries there.
constexpr int kOutputTypeAvi = 0;
constexpr int kOutputTypeMp3 = 3;
constexpr int kGeneralMp4Format = 6;
constexpr int kCustomFrameSize = 0;

// The test returns true when the size is not allowed, and the text is then shown. A plain function
// pointer suffices because the lambdas capture nothing.
struct SizeRule {
    bool (*refuses)(int width, int height);
    const char* text;
};

// The order decides which message appears: 10 x 15 breaks the first and the third rule and gets
// the first text. Together they leave even numbers from 20 to 1998.
const std::array<SizeRule, 3> kSizeRules{{
    {[](int w, int h) { return w < 20 || h < 20; },
     "The width and height should not be less than 20."},
    {[](int w, int h) { return w >= 2000 || h >= 2000; },
     "The width and height should be less than 2000."},
    {[](int w, int h) { return w % 2 != 0 || h % 2 != 0; },
     "The width and height should be multiples of 2."},
}};

} // namespace

// One button both starts and stops; m_bConverting picks the branch. On a start, the checks come
// first, and the batch's counters are not touched until they have all passed.
void CClipmillDlg::OnConvert()
{
    if (m_bConverting) {
        // Comes before endRun because the request asks the link, through the callback, whether the
        // run is still alive.
        requestEngineStop(m_engineLink->runtimeFolder(), kStopAnswerBoundMs,
                          [this] { return m_engineLink->runAlive(); });
        // Whatever the engine still says about this run is dropped.
        m_engineLink->endRun();
        m_bConverting = false;
        EnableControls(true, true);
        m_progress->setValue(0);
        m_listFiles->topLevelItem(m_nCurrentJob)->setText(kFileStatus, QStringLiteral("Stopped"));
        m_staticTime->setText(QStringLiteral("00:00:00"));
        // Lets the next batch show an engine failure message again.
        m_bEngineFailureShown = false;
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
    // The bare separator needs its own test: where it names the root folder, isDir() would accept
    // it.
    if (m_strOutputDir == QString(QLatin1Char(kPathSeparator)) ||
        !QFileInfo(m_strOutputDir).isDir()) {
        warn("The output directory does not exists!", QMessageBox::Information);
        return;
    }
    const int width = cellNumber(m_editWidth->text());
    const int height = cellNumber(m_editHeight->text());
    // Stops at the first rule broken, so the user gets one message at a time.
    for (const SizeRule& rule : kSizeRules) {
        if (rule.refuses(width, height)) {
            warn(rule.text, QMessageBox::Warning);
            return;
        }
    }

    m_nTotalSeconds = 0;
    m_nDoneSeconds = 0;
    // Each row adds its end minus its start: 10 to 70 adds 60. The sum becomes the bar's range, so
    // the bar counts seconds of the whole batch.
    for (int row = 0; row < m_listFiles->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* data = m_listData->topLevelItem(row);
        m_nTotalSeconds += cellNumber(data->text(kDataEnd)) - cellNumber(data->text(kDataStart));
    }
    m_progress->setRange(0, m_nTotalSeconds);
    m_progress->setValue(0);
    // Relabelling leaves the button enabled and turns it into Stop.
    EnableControls(false, true);
    m_bConverting = true;
    m_nCurrentJob = 0;
    m_dwStartTick = m_shell.tickCount();
    m_batchOutputs.clear();
    m_nFailedJobs = 0;
    // Comes last because StartJob reads the current row and the named outputs reset above.
    StartJob(m_listData->topLevelItem(0)->text(kDataPath));
}

// With relabel the Convert button changes its text and its enabled state is not touched; without
// it the button is switched along with the other controls.
void CClipmillDlg::EnableControls(bool enable, bool relabel)
{
    for (int id : kBatchEditingControls)
        control(id)->setEnabled(enable);
    QWidget* convert = control(kConvertButton);
    if (relabel)
        qobject_cast<QPushButton*>(convert)->setText(enable ? QStringLiteral("&Start")
                                                            : QStringLiteral("&Stop"));
    else
        convert->setEnabled(enable);

    const int outputType = m_comboOutputType->currentIndex();
    m_comboOutputType->setEnabled(enable);
    m_comboChannels->setEnabled(enable);
    // The format can be chosen for neither AVI nor MP3, and the frame size below is closed for MP3
    // alone.
    m_comboVideoFormat->setEnabled(enable && outputType != kOutputTypeAvi &&
                                   outputType != kOutputTypeMp3);
    m_comboQuality->setEnabled(enable);
    m_comboFrameSize->setEnabled(enable && outputType != kOutputTypeMp3);
    // Width and height open only when both choices hold: format entry 6 and frame size entry 0.
    const bool customSize = m_comboVideoFormat->currentIndex() == kGeneralMp4Format &&
                            m_comboFrameSize->currentIndex() == kCustomFrameSize;
    m_editWidth->setEnabled(enable && customSize);
    m_editHeight->setEnabled(enable && customSize);
}

void CClipmillDlg::OnBrowseOutput()
{
    const QString folder = m_shell.chooseFolder(this, QStringLiteral("Choose Folder:"));
    // An empty answer leaves the folder field as it was.
    if (folder.isEmpty())
        return;
    m_editOutputDir->setText(WorkFolders::withTrailingSeparator(folder));
}
