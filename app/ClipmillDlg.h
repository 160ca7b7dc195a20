#pragma once

#include "app/ControlPos.h"
#include "contract/CStringEntry.h"
#include "run/BatchRun.h"
#include "run/EngineRunLog.h"

#include <QDialog>
#include <QIcon>
#include <QString>

class EngineLink;
class EngineStop;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;
class QSlider;
class QTreeWidget;
class Shell;
struct ConversionSettings;

// The main window "Reelpress 3.0". Its member functions are split by concern into files
// of this folder: ClipmillDlg.cpp (start-up, window upkeep), ClipmillDlgClosing.cpp,
// ClipmillDlgProfiles.cpp (the option controls), ClipmillDlgRun.cpp (engine runs and their
// reports), ClipmillDlgConvert.cpp (Convert/Stop, locking, the output folder),
// ClipmillDlgProbe.cpp (probes of added files), ClipmillDlgSources.cpp (the source list
// and trimming), ClipmillDlgFailures.cpp (failed jobs) and ClipmillDlgEngineUpkeep.cpp (the
// encoder's work copy, an engine left at closing). The decisions themselves live in
// profiles/, run/ and sources/.
class CClipmillDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CClipmillDlg(Shell& shell, QWidget* parent = nullptr);
    ~CClipmillDlg() override;

    // The child carrying a numeric control ID (1000 upward), or nullptr.
    QWidget* control(int id) const;

    // --- start-up, closing, window upkeep ---
    bool OnInitDialog();
    void OnOK();
    void OnCancel();
    void OnClose();
    void OnLogoClick();
    void OnSize();
    void OnLButtonDown();
    // The window's outer size, frame included, as "Width" and "Height" store it.
    QSize OuterSize() const;

    // --- option controls ---
    void FillOutputTypeOptions();
    void FillMp4FormatOptions();
    void ApplyFrameSizeChoice();
    void SyncQualitySlider();
    ConversionSettings CurrentSettings() const;
    // The engine command text (UTF-8) for the job in row m_nCurrentJob; empty when the
    // selected output type or MP4 device choice has no command.
    QByteArray BuildCommand(const QString& sourcePath, const QString& outputPath) const;
    void OnOutputTypeChange();
    void OnVideoFormatChange();
    void OnFrameSizeChange();
    void OnQualityScroll();
    void OnCustomSize();
    void OnOriginalSize();

    // --- engine runs ---
    void StartJob(const QString& sourcePath);
    void LaunchEngine(const QByteArray& commandText);
    void OnEngineMessage(int wParam, int lParam);
    void OnConvert();
    void EnableControls(bool enable, bool relabel);
    void OnBrowseOutput();
    void ProbeNextFile();

    // --- source list ---
    void OnAdd();
    // Also the way in for files handed over from outside; false when Add is locked.
    bool OnDropFiles(const QStringList& paths);
    // Files picked or dropped: pending in the data table until their probes list them.
    void AddSources(const QStringList& paths);
    void OnRemove();
    void OnClear();
    void OnEdit();
    void OnDblclkFileList();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // --- start-up, closing ---
    void DoDataExchange();
    void WireMessageMap();
    bool SaveStateOnClose();
    void PrepareWorkCopy();
    void InsertColumns();
    void SetOuterSize(const QSize& outer);
    void EndDialog(int result);
    QString OptionFile() const;
    bool m_bEnding = false; // the dialog is ending; a close event now only confirms it

    QString m_strOptionFile; // option.ini: beside the program, or the user's own when installed
    QString m_strBitmapDir;  // where probe bitmaps go, by the same rule; ends in a separator

    // --- engine runs ---
    void CreateEngineLink();
    void ProgressStep(int jobPosition);
    void JobEndStep(int endValue);
    void CompleteBatch();
    void ProbeEnd(int duration);
    void OnEngineLost();
    void FinishStop();
    void ReportEngineStartFailure(const QString& reason);
    QString OutputPathFor(const QString& sourcePath);
    QList<int> JobLengths() const;
    bool m_bEngineStartFailed = false;  // the run under way could not start its engine
    bool m_bEngineFailureShown = false; // once per batch or probe chain

    // --- failed jobs, the engine's surroundings ---
    void NoteJobStart(const QString& outputPath);
    void OnJobFailed(int row);
    QString RunLogPath() const;
    // Empty once the encoder's work copy is in place; else what to tell the user.
    QString RestoreEncoder();
    void EndEngineRun();
    QString m_strJobOutput;   // output of the running job
    qint64 m_nRunLogMark = 0; // where the engine's log ended when that job started
    EngineRunLog m_runLog;

public:
    // State shared by every concern of the window, in the designed order; the batch's own
    // (totals, current job, probe count) is in m_batch.
    BatchRun m_batch;
    QString m_strAppDir;
    QString m_strWorkDir;
    QString m_strWorkDll;
    QString m_strAppDll;
    QString m_strOutputDir;
    QString m_strProbeBitmap;
    CStringEntry m_encoder;
    CControlPos m_layout;
    QSlider* m_sliderQuality = nullptr;
    QRadioButton* m_radioCustom = nullptr;
    QRadioButton* m_radioOriginal = nullptr;
    QLabel* m_staticQualityLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLineEdit* m_editOutputDir = nullptr;
    QLabel* m_staticTime = nullptr;
    QTreeWidget* m_listFiles = nullptr;
    QTreeWidget* m_listData = nullptr;
    QLineEdit* m_editWidth = nullptr;
    QLineEdit* m_editHeight = nullptr;
    QComboBox* m_comboChannels = nullptr;
    QComboBox* m_comboFrameSize = nullptr;
    QComboBox* m_comboQuality = nullptr;
    QComboBox* m_comboVideoFormat = nullptr;
    QComboBox* m_comboOutputType = nullptr;
    QIcon m_hIcon;

    Shell& m_shell;
    EngineLink* m_engineLink = nullptr; // the channel of the engine run under way
    EngineStop* m_engineStop = nullptr; // the stop request under way, if any
};
