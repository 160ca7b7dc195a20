// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EngineProtocol.h"
#include "engine/LocalStream.h"

#include <QObject>
#include <QString>

// The engine's line to the window that started it: the window's socket "w<W>" in the
// runtime folder. Reports go out one line each; when the window hangs up first (it ended
// the run, or it died), the engine hears of it.
class WindowChannel : public QObject
{
    Q_OBJECT

public:
    explicit WindowChannel(QObject* parent = nullptr);

    // Connects to the window's socket; false with *error set when it is missing, is no
    // socket of this user, or does not answer.
    bool open(const QString& runtimeFolder, int window, QString* error);
    bool isOpen() const;
    void send(const EngineProtocol::Message& message);
    // Hangs up after what was sent; lost() does not follow.
    void close();
    // Removes the window's socket file when the window's process is gone: a window that
    // died leaves it behind.
    void removeIfAbandoned();

Q_SIGNALS:
    // The window hung up before the engine did.
    void lost();

private:
    int m_window = 0;
    QString m_path;
    LocalStream* m_stream = nullptr;
};
