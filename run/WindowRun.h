// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/CStringEntry.h"
#include "contract/EngineProtocol.h"
#include "profiles/ConversionSettings.h"
#include "run/BatchRun.h"
#include "run/EngineRunLog.h"
#include "run/WorkCopyUsers.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

class BatchModel;
class EngineLink;
class EngineStop;
class ProgramStart;
class TickClock;

// The main window's runs, without widgets: the batch as data (the model both lists show),
// the probe chain of added files, the batch's jobs, the engine link, Stop, and why a job
// failed. It tells the window by signals what changed (the rows through the model's own;
// progress, the time text, which controls are locked, messages and the question at the
// batch's end); the window shows it, asks what is to be asked and hands the user's clicks
// and answers on. Starting the engine and the clock are services it is given.
class WindowRun : public QObject
{
    Q_OBJECT

public:
    // What the window is doing, which decides what is locked: nothing while idle; every
    // control that feeds a job while probing, the Convert button among them; the same while
    // converting, where that button reads Stop and stays pressable.
    enum class Activity { Idle, Probing, Converting };
    Q_ENUM(Activity)
    enum class Notice { Information, Warning };
    Q_ENUM(Notice)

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
    WindowRun(ProgramStart& programStart, TickClock& clock, const QString& programFolder,
              const QString& workFolder, const QString& bitmapFolder, QObject* parent = nullptr);
    ~WindowRun() override;

    // --- operations ---
    // Puts the encoder's work copy in place at start-up (a copy another live window runs is
    // only checked, not written anew); false when there is no stored image to make it from.
    bool prepareWorkCopy();
    // The output folder the window starts with.
    void startWithOutputFolder(const QString& folder);
    // Files picked or dropped: pending rows of the batch, probed one by one, the first once
    // the window is back in its event loop; listed only once their probe passes.
    void addSources(const QStringList& paths);
    // The Convert/Stop button.
    void convertOrStop(const BatchRequest& request);
    // The window's answer to the question at the batch's end (questionDue): true for Yes,
    // which opens the output folder.
    void answerQuestion(bool yes);
    // A report of the engine of the run under way.
    void engineReport(const EngineProtocol::Message& report);
    // The window closes: the engine of a probe under way is ended (its picture removed),
    // no further engine starts, and the work copy goes unless another live window runs it.
    void endForClosing();

    // --- what the design names, to read ---
    Activity activity() const;
    // Stop was pressed and the engine's answer (or the bound) is awaited.
    bool stopPending() const;
    const BatchRun::State& batch() const { return m_batch.state(); }
    // The batch's rows, which the window's lists show and its list operations change.
    BatchModel& model() const { return *m_model; }
    QString programFolder() const { return m_strAppDir; }    // m_strAppDir
    QString workFolder() const { return m_strWorkDir; }      // m_strWorkDir
    QString workCopy() const { return m_strWorkDll; }        // m_strWorkDll
    QString storedImage() const { return m_strAppDll; }      // m_strAppDll
    QString outputFolder() const { return m_strOutputDir; }  // m_strOutputDir
    QString probeBitmap() const { return m_strProbeBitmap; } // m_strProbeBitmap
    // The engine channel, for what watches it (its window number, its timing).
    EngineLink& engineLink() const { return *m_engineLink; }

Q_SIGNALS:
    // The progress bar's scale (a batch of this many seconds), its position, the time text.
    void batchLengthChanged(int seconds);
    void positionChanged(int seconds);
    void timeTextChanged(const QString& text);
    void activityChanged(WindowRun::Activity activity);
    // A message with an OK button is to be shown.
    void noticeDue(const QString& text, const QString& caption, WindowRun::Notice notice);
    // The batch came to its end and a Yes/No question is to be asked; the batch counts as
    // running until answerQuestion() gives the answer.
    void questionDue(const QString& text, const QString& caption);
    void folderOpenRequested(const QString& folder);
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
    void outputPlaced(int number);
    void jobEnd(int endValue);
    void completeBatch();
    void endCompletedBatch();
    void finishStop(bool answered);
    void backToIdle();
    void noteJobStart(const QString& outputPath);
    void jobFailed(int row);
    QString outputExtension() const;
    QString restoreEncoder();
    QString runLogPath() const;

    ProgramStart& m_programStart;
    TickClock& m_clock;
    BatchModel* m_model;
    BatchRun m_batch;
    ConversionSettings m_settings; // of the batch under way
    CStringEntry m_encoder;
    EngineLink* m_engineLink;
    EngineStop* m_engineStop;
    EngineRunLog m_runLog;
    WorkCopyUsers m_workCopyUsers;

    QString m_strAppDir;
    QString m_strWorkDir;
    QString m_strWorkDll;
    QString m_strAppDll;
    QString m_bitmapFolder;
    QString m_strOutputDir;
    QString m_strProbeBitmap;
    QString m_jobOutput;        // output of the running job
    QList<int> m_placedOutputs; // the batch's outputs, locked while it runs
    qint64 m_runLogMark = 0;    // where the engine's log ended when that job started

    bool m_chainActive = false;        // added files wait for their probes
    bool m_closing = false;            // the window closes: no engine starts any more
    bool m_questionDue = false;        // the batch's end waits for the window's answer
    bool m_engineStartFailed = false;  // the run under way could not start its engine
    bool m_engineFailureShown = false; // once per batch or probe chain
};
