// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "contract/EngineProtocol.h"

#include <QJsonObject>
#include <QList>
#include <QLocalServer>
#include <QProcess>
#include <QString>

class QLocalSocket;
class TestSandbox;

// Plays the window for one engine run: writes kodexx.ini, listens on the window's socket,
// starts kodex (the copy in the sandbox's program folder) and collects its reports.
class EngineRun : public QObject
{
    Q_OBJECT

public:
    explicit EngineRun(TestSandbox& sandbox);
    ~EngineRun() override;

    // The hand-off as the window writes it; the command is encoded here. The reports go to
    // this run's window unless another window number is given.
    void writeHandOff(const QByteArray& command, bool probe, int window = 0);
    // Listens as window number window() unless listen is false, then starts the engine.
    void start(bool listen = true);
    // Bounded waits; false on timeout.
    bool waitForExit(int timeoutMs = 60000);
    bool waitForMessage(int code, int timeoutMs);

    int window() const { return m_window; }
    qint64 processId() const { return m_process.processId(); }
    // Hangs up on the engine, as a window that ends the run does.
    void hangUp();
    int exitCode() const { return m_process.exitCode(); }
    QByteArray standardError() const { return m_stderr; }
    const QList<EngineProtocol::Message>& messages() const { return m_messages; }
    QList<int> values(int code) const;

private:
    void onConnection();

    TestSandbox& m_sandbox;
    int m_window;
    QLocalServer m_server;
    QLocalSocket* m_peer = nullptr;
    LineBuffer m_lines;
    bool m_peerGone = false;
    QProcess m_process;
    QByteArray m_stderr;
    QList<EngineProtocol::Message> m_messages;
};

namespace EngineHarness
{

QString ffmpeg();
// Puts kodex into the sandbox's program folder (where it expects the probe bitmaps) and the
// encoder's work copy into its documents folder, as the window does.
bool install(const TestSandbox& sandbox);
QString kodex(const TestSandbox& sandbox);
QString workCopy(const TestSandbox& sandbox);
// The runtime folder the engine uses (created private).
QString runtimeFolder();
// Makes a media file with the encoder: ffmpeg -y <args> <path>.
bool makeMedia(const QString& path, const QStringList& args);
// A test picture with a tone, Sorenson video and MP3 sound, as most sources are.
bool makeClip(const QString& path, int seconds, const char* size = "320x240", int rate = 25);
// The encoder's checksum line of each frame of a file (its framemd5, without the comments),
// of what the selecting options pick: {"-map", "0:v"} the decoded pictures, {"-map", "0",
// "-c", "copy"} every stream's packets. Empty when the encoder fails.
QByteArray frameSums(const QString& file, const QStringList& selection);
// ffprobe's view of a file (format and streams), empty when it cannot read it.
QJsonObject probe(const QString& path);
// The first stream of the given type ("video", "audio") in a probe, empty when none.
QJsonObject stream(const QJsonObject& probe, const QString& type);
double duration(const QJsonObject& probe);
// A command text as the window builds it: the quoted encoder, then the given text.
QByteArray command(const QString& encoder, const QByteArray& rest);
QByteArray quoted(const QString& path);
// Pids of live processes whose command line mentions text.
QList<qint64> processesMentioning(const QString& text);
// Pids of live encoders writing a conversion's output: its claimed file, open for writing.
QList<qint64> encodersWriting(const QString& output);
// Whether anything of a conversion's output is on disk: under its name or its claimed one.
bool outputLeft(const QString& output);

} // namespace EngineHarness
