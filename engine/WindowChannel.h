#pragma once

#include "contract/EngineProtocol.h"

#include <QLocalSocket>
#include <QString>

// The engine's line to the window that started it: the window's socket "w<W>" in the
// runtime folder. Reports go out one line each.
class WindowChannel
{
public:
    // Connects to the window's socket; false with *error set when it is missing, is no
    // socket of this user, or does not answer.
    bool open(const QString& runtimeFolder, int window, QString* error);
    bool isOpen() const;
    void send(const EngineProtocol::Message& message);
    // Waits (bounded) until everything sent has left, then hangs up.
    void close();

private:
    QLocalSocket m_socket;
};
