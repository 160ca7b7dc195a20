#pragma once

#include "app/ControlPos.h"
#include "run/WindowRun.h"

#include <QDialog>
#include <QIcon>
#include <QString>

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
// ClipmillDlgProfiles.cpp (the option controls), ClipmillDlgConvert.cpp (Convert/Stop, the
// locking of the controls, the output folder), ClipmillDlgSources.cpp (the source list and
// trimming) and ClipmillDlgRun.cpp (what the run shows in the window). The probe chain, the
// batch, the engine and Stop are the window's run (run/WindowRun), which the window shows
// and hands clicks to; the decisions themselves live in profiles/, run/ and sources/.
class CClipmillDlg : public QDialog, private WindowRun::Window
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
    // The engine command text (UTF-8) for the job in row m_nCurrentJob (see run()), with
    // the controls' settings; empty when the selected output type or MP4 device choice has
    // no command.
    QByteArray BuildCommand(const QString& sourcePath, const QString& outputPath) const;
    void OnOutputTypeChange();
    void OnVideoFormatChange();
    void OnFrameSizeChange();
    void OnQualityScroll();
    void OnCustomSize();
    void OnOriginalSize();

    // --- engine runs: the window's run does them ---
    // The run, to read (its batch, its folders, its engine link).
    const WindowRun& run() const { return *m_run; }
    void OnEngineMessage(int wParam, int lParam);
    void OnConvert();
    void EnableControls(bool enable, bool relabel);
    void OnBrowseOutput();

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
    void InsertColumns();
    void SetOuterSize(const QSize& outer);
    void EndDialog(int result);
    QString OptionFile() const;
    bool m_bEnding = false; // the dialog is ending; a close event now only confirms it

    QString m_strOptionFile; // option.ini: beside the program, or the user's own when installed
    QString m_strAddFolder;  // where the last Add picked its files

    // --- what the run shows (ClipmillDlgRun.cpp) ---
    int sourceCount() const override;
    int listedCount() const override;
    QString sourcePath(int row) const override;
    JobRow jobRow(int row) const override;
    void listProbed(int row, int duration) override;
    void dropPending(int row) override;
    QString shownStatus(int row) const override;
    void showStatus(int row, const QString& status) override;
    QString shownReason(int row) const override;
    void showReason(int row, const QString& reason) override;
    void showBatchLength(int seconds) override;
    void showPosition(int seconds) override;
    void showTime(const QString& text) override;
    void showActivity(WindowRun::Activity activity) override;
    void tell(const QString& text, const QString& caption, WindowRun::Notice notice) override;
    bool ask(const QString& text, const QString& caption) override;
    void openFolder(const QString& folder) override;
    bool startProgram(const QString& program, qint64* processId) override;
    quint32 tickCount() override;

    CControlPos m_layout;
    QIcon m_hIcon;
    Shell& m_shell;
    WindowRun* m_run = nullptr; // the probe chain, the batch, the engine and Stop
    WindowRun::Activity m_shownActivity = WindowRun::Activity::Idle;

public:
    // The controls, in the designed order; the user's side of the window.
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
};
