// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/engine/EngineHarness.h"

#include "contract/CStringEntry.h"
#include "contract/CommandLine.h"
#include "contract/OutputClaim.h"
#include "contract/RuntimeFolder.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace
{

// Each run in this process gets its own number, starting with 4101, so the socket names that
// start() derives from it do not collide.
int nextWindow()
{
    static int window = 4100;
    return ++window;
}

} // namespace

EngineRun::EngineRun(TestSandbox& sandbox) : m_sandbox(sandbox), m_window(nextWindow())
{
    connect(&m_server, &QLocalServer::newConnection, this, &EngineRun::onConnection);
}

// A test that fails early can leave the engine running; it is killed and given up to five seconds
// to end before the members are destroyed.
EngineRun::~EngineRun()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

// Call this before start(), which passes the engine no arguments. A window of zero or less means
// the run's own number, so the first run writes W=4101. A failed QVERIFY records the failure and
// returns from this function only; the caller goes on.
void EngineRun::writeHandOff(const QByteArray& command, bool probe, int window)
{
    QFile file(m_sandbox.documentsFolder() + QStringLiteral("kodexx.ini"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("[Command]\r\nW=" + QByteArray::number(window > 0 ? window : m_window) +
               "\r\nC=" + CStringEntry().Encode(command) + "\r\nM=" + (probe ? "1" : "0") + "\r\n");
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

// The server listens before the process starts, so the engine finds the socket however early it
// connects. If listening fails, the function returns without starting the engine.
void EngineRun::start(bool listen)
{
    if (listen) {
        const QString path = EngineHarness::runtimeFolder() + QStringLiteral("/w%1").arg(m_window);
        // A socket file left at this path by an earlier process would make listen() fail.
        QLocalServer::removeServer(path);
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        QVERIFY2(m_server.listen(path), qPrintable(m_server.errorString()));
    }
    m_process.setStandardInputFile(QProcess::nullDevice());
    m_process.start(EngineHarness::kodex(m_sandbox), {});
}

void EngineRun::onConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied each time.
    // m_peer ends up as the latest one.
    while (QLocalSocket* peer = m_server.nextPendingConnection()) {
        m_peer = peer;
        auto read = [this, peer] {
            for (const QByteArray& line : m_lines.feed(peer->readAll())) {
                const auto message = EngineProtocol::parseMessage(line);
                QVERIFY2(message, line.constData());
                m_messages.append(*message);
            }
        };
        connect(peer, &QLocalSocket::readyRead, this, read);
        connect(peer, &QLocalSocket::disconnected, this, [this] { m_peerGone = true; });
        // Bytes that arrived before readyRead was connected may not raise the signal again, so
        // they are read here by hand.
        read();
    }
}

// The abort drops the connection without waiting for unsent data, and closing the server keeps the
// engine from connecting again.
void EngineRun::hangUp()
{
    if (m_peer)
        m_peer->abort();
    m_server.close();
}

// The end of the process is not enough: its last messages may still be waiting in the socket. If a
// peer ever connected, its disconnection is awaited too. The wait runs the event loop, which is
// what lets onConnection() and its readers work. Standard error is collected even when the time
// runs out.
bool EngineRun::waitForExit(int timeoutMs)
{
    const bool exited = QTest::qWaitFor(
        [this] {
            if (m_process.state() != QProcess::NotRunning)
                return false;
            return !m_peer || m_peerGone;
        },
        timeoutMs);
    m_stderr += m_process.readAllStandardError();
    return exited;
}

// Messages are kept, not consumed, so one that arrived before this call satisfies it at once.
bool EngineRun::waitForMessage(int code, int timeoutMs)
{
    return QTest::qWaitFor([this, code] { return !values(code).isEmpty(); }, timeoutMs);
}

// Values come in order of arrival with repeats kept, so a caller can check that a code was
// reported exactly once.
QList<int> EngineRun::values(int code) const
{
    QList<int> v;
    for (const EngineProtocol::Message& m : m_messages) {
        if (m.code == code)
            v.append(m.value);
    }
    return v;
}

namespace EngineHarness
{

QString ffmpeg()
{
    return QStringLiteral(REEL_FFMPEG_PATH);
}

bool install(const TestSandbox& sandbox)
{
    // QFile::copy refuses to overwrite, so an older copy is removed first. The permissions are set
    // explicitly to make the copy executable for its owner.
    const auto copy = [](const QString& from, const QString& to) {
        QFile::remove(to);
        return QFile::copy(from, to) &&
               QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                             QFileDevice::ExeOwner);
    };
    return copy(qEnvironmentVariable("REEL_BIN_DIR") + QStringLiteral("/kodex"), kodex(sandbox)) &&
           copy(ffmpeg(), workCopy(sandbox));
}

QString kodex(const TestSandbox& sandbox)
{
    return sandbox.programFolder() + QStringLiteral("kodex");
}

// install() puts a copy of the ffmpeg binary under this name.
QString workCopy(const TestSandbox& sandbox)
{
    return sandbox.documentsFolder() + QStringLiteral("mp22.dll");
}

QString runtimeFolder()
{
    return RuntimeFolder::path();
}

bool makeMedia(const QString& path, const QStringList& args)
{
    QProcess p;
    // With a null input ffmpeg cannot wait for or react to keys from the terminal.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(ffmpeg(),
            QStringList{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y")}
                << args << path);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Both generated sources, picture and tone, are endless; the -t after them limits the output. One
// second at rate 10 gives ten frames.
bool makeClip(const QString& path, int seconds, const char* size, int rate)
{
    return makeMedia(path, {"-f", "lavfi", "-i",
                            QStringLiteral("testsrc=size=%1:rate=%2").arg(size).arg(rate), "-f",
                            "lavfi", "-i", "sine", "-t", QString::number(seconds), "-c:v", "flv",
                            "-c:a", "libmp3lame"});
}

QByteArray frameSums(const QString& file, const QStringList& selection)
{
    QProcess encoder;
    encoder.start(ffmpeg(), QStringList{"-v", "error", "-i", file} + selection +
                                QStringList{"-f", "framemd5", "-"});
    if (!encoder.waitForFinished(60000) || encoder.exitCode() != 0)
        return {};
    QByteArray kept;
    for (const QByteArray& line : encoder.readAllStandardOutput().split('\n')) {
        // Lines starting with # are the header of the framemd5 format. Without them the sums of
        // two files can be compared frame by frame. An empty result means that ffmpeg failed or no
        // frame was selected.
        if (!line.isEmpty() && !line.startsWith('#'))
            kept += line + '\n';
    }
    return kept;
}

// On failure the object is empty, which stream() turns into an empty object and duration() into 0,
// so callers need no separate check before using them.
QJsonObject probe(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral(REEL_FFPROBE_PATH),
            {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-show_format"),
             QStringLiteral("-show_streams"), QStringLiteral("-of"), QStringLiteral("json"), path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

QJsonObject stream(const QJsonObject& probe, const QString& type)
{
    for (const QJsonValue& s : probe.value(QStringLiteral("streams")).toArray()) {
        if (s.toObject().value(QStringLiteral("codec_type")).toString() == type)
            return s.toObject();
    }
    return {};
}

double duration(const QJsonObject& probe)
{
    // ffprobe writes the duration as a JSON string, so it has to be read as text first; asking the
    // JSON value for a double would give 0.
    return probe.value(QStringLiteral("format"))
        .toObject()
        .value(QStringLiteral("duration"))
        .toString()
        .toDouble();
}

QByteArray quoted(const QString& path)
{
    return CommandLine::quoteArgument(path.toUtf8());
}

// Nothing is put between the two parts, so rest must begin with its own blank.
QByteArray command(const QString& encoder, const QByteArray& rest)
{
    return quoted(encoder) + rest;
}

// The arguments in cmdline are separated by null bytes, so the text is found only if it lies
// within a single argument. A process that ends before its file is opened is passed over.
QList<qint64> processesMentioning(const QString& text)
{
    QList<qint64> pids;
    const QByteArray needle = text.toUtf8();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains(needle))
            pids.append(pid);
    }
    return pids;
}

// Finds the processes by the file itself and not by their command lines: a descriptor counts if
// its device and inode match those of the claimed file. With no claimed file the list is empty.
QList<qint64> encodersWriting(const QString& output)
{
    struct stat claimed {
    };
    if (::stat(QFile::encodeName(OutputClaim::temporaryPathOf(output)).constData(), &claimed) != 0)
        return {};
    // The encoder opens its output for writing only; the run holding the claim has it open for
    // reading and writing.
    QList<qint64> pids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        const QString fds = QStringLiteral("/proc/%1/fd").arg(entry);
        for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System)) {
            struct stat opened {
            };
            if (::stat(QFile::encodeName(fds + QLatin1Char('/') + fd).constData(), &opened) != 0 ||
                opened.st_dev != claimed.st_dev || opened.st_ino != claimed.st_ino)
                continue;
            QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(entry, fd));
            const QByteArray text = info.open(QIODevice::ReadOnly) ? info.readAll() : QByteArray();
            const qsizetype at = text.indexOf("flags:");
            bool ok = false;
            // The flags are octal. From "flags:\t0100001" the text after the six characters of the
            // label gives an access mode of 1, write only; a value ending in 2 is read and write
            // and is not counted. If the entry could not be read, ok stays false.
            const int flags =
                at < 0 ? 0
                       : text.mid(at + 6, text.indexOf('\n', at) - at - 6).trimmed().toInt(&ok, 8);
            if (ok && (flags & O_ACCMODE) == O_WRONLY) {
                pids.append(pid);
                // One matching descriptor is enough, so a process is listed once however many it
                // has.
                break;
            }
        }
    }
    return pids;
}

// True for a finished output as well as for one still under its temporary name.
bool outputLeft(const QString& output)
{
    return QFileInfo::exists(output) || QFileInfo::exists(OutputClaim::temporaryPathOf(output));
}

} // namespace EngineHarness
