// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QLocalServer;
class QLocalSocket;
class WindowLock;

// One window per user: the engine's stop endpoint and the work copy of the encoder are the
// user's, so two windows would stop each other's engines and delete each other's encoder.
// The first start holds the window lock in the user's state folder and listens on an abstract
// local socket that no file stands for, under a name drawn anew and written into the lock; a
// later start hands its files to that window, asks it to come forward and ends. Neither
// depends on the runtime folder, which may be cleaned away under a running window. Both ends
// talk only to a process of their own user.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Start {
        First,      // this process runs the user's window
        HandedOver, // another window of this user runs, took the files and comes forward
        Refused,    // another window runs and comes forward, but did not take the files
        NoAnswer,   // another window holds the lock but did not answer within the bound
    };

    // Takes the files a later start hands over; false when the window cannot take them now.
    using FileTaker = std::function<bool(const QStringList& files)>;

    static constexpr int kAnswerBoundMs = 5000;

    explicit SingleInstance(QObject* parent = nullptr);
    ~SingleInstance() override;

    // Without a usable state folder there is nothing to agree on, and this start is First.
    // files: absolute paths for the running window, when this start is not First.
    Start start(const QStringList& files = {}, int boundMs = kAnswerBoundMs);

    // Until one is set, handed files are refused.
    void setFileTaker(FileTaker taker) { m_fileTaker = std::move(taker); }

Q_SIGNALS:
    // A later start asked the running window to come forward.
    void comeForwardRequested();

private:
    void listen();
    void answer();
    void serve(QLocalSocket* socket);

    std::unique_ptr<WindowLock> m_lock;
    QLocalServer* m_server = nullptr;
    FileTaker m_fileTaker;
};
