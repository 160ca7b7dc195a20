// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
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
class QTreeView;
class Shell;
struct ConversionSettings;

// The main window "Reelpress 3.0". Its member functions are split by concern into files
// of this folder: ClipmillDlg.cpp (start-up, window upkeep), ClipmillDlgClosing.cpp,
// ClipmillDlgProfiles.cpp (the option controls), ClipmillDlgConvert.cpp (Convert/Stop, the
// locking of the controls, the output folder), ClipmillDlgSources.cpp (the source list and
// trimming) and ClipmillDlgRun.cpp (the run's signals, connected to what shows them). The
// batch's rows, the probe chain, the engine and Stop are the window's run (run/WindowRun,
// its rows in run/BatchModel), which the window shows and hands clicks to; the decisions
// themselves live in profiles/, run/ and sources/.
class CClipmillDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CClipmillDlg(Shell& shell, QWidget* parent = nullptr);
    ~CClipmillDlg() override;

    // The child carrying a numeric control ID (ControlId, 1000 upward), or nullptr.
    QWidget* control(int id) const;
    template <class T> T* control(int id) const { return qobject_cast<T*>(control(id)); }

    // --- what starts, ends and feeds the window from outside (the application object, the
    // end signals, files handed over by a later start) ---
    bool OnInitDialog();
    void OnClose();
    void OnConvert();
    // Also the way in for files handed over from outside; false when Add is locked.
    bool OnDropFiles(const QStringList& paths);
    // Files picked or dropped: pending in the batch until their probes list them.
    void addSources(const QStringList& paths);

    // --- to read ---
    // The run: its batch and rows, its folders, its engine link.
    const WindowRun& run() const { return *m_run; }
    // The window's outer size, frame included, as "Width" and "Height" store it.
    QSize outerSize() const;
    // What the option controls say, as every job of a batch is built from it.
    ConversionSettings currentSettings() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The handlers of the message map, which only the window's own controls and keys reach.
    // --- start-up, closing, window upkeep ---
    void OnOK();
    void OnCancel();
    void OnLogoClick();
    void OnSize();
    void OnLButtonDown();
    // --- option controls ---
    void FillOutputTypeOptions();
    void FillMp4FormatOptions();
    void ApplyFrameSizeChoice();
    void SyncQualitySlider();
    void OnOutputTypeChange();
    void OnVideoFormatChange();
    void OnFrameSizeChange();
    void OnQualityScroll();
    void OnCustomSize();
    void OnOriginalSize();
    // --- Convert/Stop, the locking of the controls, the output folder ---
    void EnableControls(bool enable, bool relabel);
    void OnBrowseOutput();
    // --- source list ---
    void OnAdd();
    void OnRemove();
    void OnClear();
    void OnEdit();
    void OnDblclkFileList();

    // --- start-up, closing ---
    void DoDataExchange();
    void wireMessageMap();
    bool SaveStateOnClose();
    void insertColumns();
    void setOuterSize(const QSize& outer);
    void endDialog(int result);
    QString optionFile() const;
    bool m_ending = false; // the dialog is ending; a close event now only confirms it

    QString m_optionFile; // option.ini: beside the program, or the user's own when installed
    QString m_addFolder;  // where the last Add picked its files

    // --- the run's signals and what shows them (ClipmillDlgRun.cpp) ---
    void connectRun();
    void showActivity(WindowRun::Activity activity);
    void showNotice(const QString& text, const QString& caption, WindowRun::Notice notice);
    void askQuestion(const QString& text, const QString& caption);
    // The listed rows selected in the file list, lowest first.
    QList<int> selectedRows() const;

    CControlPos m_layout;
    QIcon m_hIcon;
    Shell& m_shell;
    WindowRun* m_run = nullptr; // the probe chain, the batch, the engine and Stop
    WindowRun::Activity m_shownActivity = WindowRun::Activity::Idle;

    // The controls, in the designed order; the user's side of the window. Tests reach them
    // by their IDs, as a person reaches them by place.
    QSlider* m_sliderQuality = nullptr;
    QRadioButton* m_radioCustom = nullptr;
    QRadioButton* m_radioOriginal = nullptr;
    QLabel* m_staticQualityLabel = nullptr;
    QProgressBar* m_progress = nullptr;
    QLineEdit* m_editOutputDir = nullptr;
    QLabel* m_staticTime = nullptr;
    QTreeView* m_listFiles = nullptr; // the listed rows of the batch
    QTreeView* m_listData = nullptr;  // every row of the batch, in its data forms
    QLineEdit* m_editWidth = nullptr;
    QLineEdit* m_editHeight = nullptr;
    QComboBox* m_comboChannels = nullptr;
    QComboBox* m_comboFrameSize = nullptr;
    QComboBox* m_comboQuality = nullptr;
    QComboBox* m_comboVideoFormat = nullptr;
    QComboBox* m_comboOutputType = nullptr;
};
