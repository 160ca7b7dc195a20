#pragma once

#include "contract/CStringEntry.h"
#include "profiles/ConversionSettings.h"
#include "profiles/JobRow.h"
#include "run/BatchRun.h"
#include "run/EngineRunLog.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class EngineLink;
class EngineStop;

// The main window's runs, without widgets: the probe chain of added files, the batch, the
// engine link, Stop, and why a job failed. The window lends it two things: its hidden data
// table, the store of listed and pending files, and the seam for messages, starting the
// engine and the clock. The run tells the window what changed (rows, progress, the batch's
// end, which controls are locked); the window shows it and hands the user's clicks on.
class WindowRun : public QObject
{
    Q_OBJECT

public:
    // What the window is doing, which decides what is locked: nothing while idle; every
    // control that feeds a job while probing, the Convert button among them; the same while
    // converting, where that button reads Stop and stays pressable.
    enum class Activity { Idle, Probing, Converting };
    enum class Notice { Information, Warning };

    // What the run needs of its window.
    class Window
    {
    public:
        virtual ~Window() = default;

        // The store: rows of the data table, pending files (not yet probed) after the
        // listed ones.
        virtual int sourceCount() const = 0;
        virtual int listedCount() const = 0;
        virtual QString sourcePath(int row) const = 0;
        virtual JobRow jobRow(int row) const = 0;
        // A probe passed: the pending row's length is known and it is listed as "Ready".
        virtual void listProbed(int row, int duration) = 0;
        // A probe failed: the pending row goes.
        virtual void dropPending(int row) = 0;

        // The visible list's Status cell of a listed row, and its tooltip (the reason).
        virtual QString shownStatus(int row) const = 0;
        virtual void showStatus(int row, const QString& status) = 0;
        virtual QString shownReason(int row) const = 0;
        virtual void showReason(int row, const QString& reason) = 0;
        // The progress bar over a batch of this many seconds, and its position.
        virtual void showBatchLength(int seconds) = 0;
        virtual void showPosition(int seconds) = 0;
        virtual void showTime(const QString& text) = 0;
        virtual void showActivity(Activity activity) = 0;

        // The seam: a message with an OK button, a Yes/No question (true for Yes), the
        // output folder opened, the engine program started, the millisecond clock.
        virtual void tell(const QString& text, const QString& caption, Notice notice) = 0;
        virtual bool ask(const QString& text, const QString& caption) = 0;
        virtual void openFolder(const QString& folder) = 0;
        virtual bool startProgram(const QString& program, qint64* processId) = 0;
        virtual quint32 tickCount() = 0;
    };

    // What Convert takes from the window: the output folder's text, the width and height
    // texts, and the settings every job of the batch is built from.
    struct BatchRequest {
        QString outputFolderText;
        QString widthText;
        QString heightText;
        ConversionSettings settings;
    };

    // programFolder and workFolder end in a separator; bitmapFolder is where probe
    // pictures go, ending in one as well.
    WindowRun(Window& window, const QString& programFolder, const QString& workFolder,
              const QString& bitmapFolder, QObject* parent = nullptr);
    ~WindowRun() override;

    // --- operations ---
    // Puts the encoder's work copy in place at start-up; false when there is no stored
    // image to make it from.
    bool prepareWorkCopy();
    // The output folder the window starts with.
    void startWithOutputFolder(const QString& folder);
    // Files were appended to the store as pending rows: they are probed one by one, the
    // first once the window is back in its event loop.
    void probePending();
    // The Convert/Stop button.
    void convertOrStop(const BatchRequest& request);
    // A report of the engine of the run under way.
    void engineReport(int wParam, int lParam);
    // The window closes: the engine of a probe under way is ended (its picture removed),
    // no further engine starts, and the work copy goes.
    void endForClosing();

    // The engine command of the job in the current row (see batch()), with these settings;
    // empty when they have no command.
    QByteArray commandFor(const ConversionSettings& settings, const QString& sourcePath,
                          const QString& outputPath) const;

    // --- what the design names, to read ---
    Activity activity() const;
    // Stop was pressed and the engine's answer (or the bound) is awaited.
    bool stopPending() const;
    const BatchRun::State& batch() const { return m_batch.state(); }
    QString programFolder() const { return m_strAppDir; }    // m_strAppDir
    QString workFolder() const { return m_strWorkDir; }      // m_strWorkDir
    QString workCopy() const { return m_strWorkDll; }        // m_strWorkDll
    QString storedImage() const { return m_strAppDll; }      // m_strAppDll
    QString outputFolder() const { return m_strOutputDir; }  // m_strOutputDir
    QString probeBitmap() const { return m_strProbeBitmap; } // m_strProbeBitmap
    // The engine channel, for what watches it (its window number, its timing).
    EngineLink& engineLink() const { return *m_engineLink; }

Q_SIGNALS:
    // A Stop came to its end: the row reads "Stopped" and the window is idle again.
    void stopFinished();

private:
    void queueProbe();
    void probeNext();
    void probeEnd(int duration);
    void startJob(int row);
    void launchEngine(const QByteArray& commandText);
    void reportStartFailure(const QString& reason);
    void progressStep(int jobPosition);
    void jobEnd(int endValue);
    void completeBatch();
    void finishStop(bool answered);
    void backToIdle();
    void noteJobStart(const QString& outputPath);
    void jobFailed(int row);
    QString outputPathFor(const QString& sourcePath);
    QString restoreEncoder();
    QString runLogPath() const;

    Window& m_window;
    BatchRun m_batch;
    ConversionSettings m_settings; // of the batch under way
    CStringEntry m_encoder;
    EngineLink* m_engineLink;
    EngineStop* m_engineStop;
    EngineRunLog m_runLog;

    QString m_strAppDir;
    QString m_strWorkDir;
    QString m_strWorkDll;
    QString m_strAppDll;
    QString m_strBitmapDir;
    QString m_strOutputDir;
    QString m_strProbeBitmap;
    QString m_strJobOutput;   // output of the running job
    qint64 m_nRunLogMark = 0; // where the engine's log ended when that job started

    bool m_bChainActive = false;        // added files wait for their probes
    bool m_bClosing = false;            // the window closes: no engine starts any more
    bool m_bEngineStartFailed = false;  // the run under way could not start its engine
    bool m_bEngineFailureShown = false; // once per batch or probe chain
};
