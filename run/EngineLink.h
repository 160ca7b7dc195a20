// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EngineProtocol.h"
#include "run/EngineProcess.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

// The window's end of the engine channel: it listens on the window's socket "w<W>" in the
// runtime folder and follows one engine run at a time. A run begins when the window
// launches the engine; the first connection of the owner after that belongs to the run,
// and each of its well-formed reports is handed on as message(), in order,
// on the thread of the link. The end report closes the run. A run whose engine never
// connects within the bound, that outlasts its own bound, or whose connection closes before
// the end report, ends with runFailed(). Nothing of a run that was ended, held, stopped or
// replaced is handed on. Ending a run hangs up on its engine, which then ends its encoder.
class EngineLink : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultConnectTimeoutMs = 15000;
    // How long an engine that is ended from here may take to be gone.
    static constexpr int kEngineEndBoundMs = 1000;

    explicit EngineLink(QObject* parent = nullptr);
    ~EngineLink() override;

    bool isListening() const;
    // Listens again, the same number first, when the runtime folder or the window's socket in
    // it went away (a cleaner took it): an engine started now could not reach the window
    // otherwise. False when the link cannot listen.
    bool ensureListening();
    // Why the link does not listen; empty while it does.
    QString errorString() const { return m_error; }
    // The number "W" the engine is told; unique to this link on this machine while it
    // lives: the process id for the first link of the process, a number derived from it
    // for any further one. 0 while not listening.
    int windowNumber() const { return m_windowNumber; }
    QString runtimeFolder() const { return m_runtimeFolder; }

    // A run begins; boundMs > 0 bounds the whole run.
    void beginRun(int boundMs = 0);
    // The run's engine was started as this process (0: not known); should it never connect,
    // it is ended when the connect bound passes, so that it cannot write anything later.
    void engineStarted(qint64 processId);
    // The run goes on until its engine is gone or it is ended, but nothing of it is handed
    // on any more: a run the window is stopping.
    void holdRun();
    void endRun();
    // Ends the current run as failed once control is back in the event loop, as the
    // engine's own report would arrive (for an engine that could not be started); why is
    // what failure() then says.
    void failRunLater(const QString& why = QString());
    // A run is under way and its engine has not gone away.
    bool runAlive() const { return m_running; }
    // Why the last run that ended with runFailed() failed, in a few words.
    QString failure() const { return m_failure; }

    void setConnectTimeout(int ms) { m_connectTimer.setInterval(ms); }

    // The engine process of the last run that connected (0: none), and ending it with its
    // encoder when it does not answer (see EngineProcess::end): true once it is gone, and
    // then the stop endpoint it could not remove is gone too.
    qint64 engineProcessId() const { return m_engine.processId(); }
    bool endEngineProcess(int boundMs);

Q_SIGNALS:
    void message(const EngineProtocol::Message& report);
    void runFailed();

private:
    void listen(qint64 firstNumber);
    bool socketFileIsOwn() const;
    void removeAbandonedStopEndpoint() const;
    void acceptConnections();
    void readReports();
    void connectionClosed();
    void failRun(const QString& why);
    void dropConnection();

    QLocalServer* m_server = nullptr;
    QString m_runtimeFolder;
    QString m_error;
    QString m_failure;
    int m_windowNumber = 0;
    // The socket file the link listens at, as it was made.
    dev_t m_socketDevice = 0;
    ino_t m_socketInode = 0;

    quint64 m_runId = 0;
    bool m_running = false;
    bool m_held = false;
    QLocalSocket* m_connection = nullptr;
    LineBuffer m_lines;
    QTimer m_connectTimer;
    QTimer m_runBound;
    EngineProcess m_engine;
};
