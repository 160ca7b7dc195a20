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
// starts kodex and collects its reports.
class EngineRun : public QObject
{
    Q_OBJECT

public:
    explicit EngineRun(TestSandbox& sandbox);
    ~EngineRun() override;

    // The hand-off as the window writes it; the command is encoded here.
    void writeHandOff(const QByteArray& command, bool probe);
    // Listens as window number window() unless listen is false, then starts the engine.
    void start(bool listen = true);
    // Bounded waits; false on timeout.
    bool waitForExit(int timeoutMs = 60000);
    bool waitForMessage(int wParam, int timeoutMs);

    int window() const { return m_window; }
    int exitCode() const { return m_process.exitCode(); }
    QByteArray standardError() const { return m_stderr; }
    const QList<EngineProtocol::Message>& messages() const { return m_messages; }
    QList<int> values(int wParam) const;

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
QString kodex();
// The runtime folder the engine uses (created private).
QString runtimeFolder();
// Makes a media file with the encoder: ffmpeg -y <args> <path>.
bool makeMedia(const QString& path, const QStringList& args);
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

} // namespace EngineHarness
