// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/OutputClaim.h"
#include "tests/e2e/batch/BatchHarness.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/e2e/engine/ForgedMedia.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtTest>

#include <csignal>
#include <unistd.h>

using BatchHarness::program;
using BatchHarness::resultFor;
using namespace EngineHarness;

// reelpress-batch's facts, checks and copies come from its reader, not from encoder starts:
// the kernel counts the starts; a copy holds the packets its printed command writes; a file
// whose reading crashes or hangs fails alone; a file's metadata forges no fact.
class TestBatchReader : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchReader(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString path(const QString& name) const { return m_sandbox.root() + QLatin1Char('/') + name; }

    static bool makeH264(const QString& file, const char* audioCodec)
    {
        return makeMedia(file, {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f", "lavfi",
                                "-i", "sine=frequency=440:sample_rate=44100", "-t", "3", "-c:v",
                                "libx264", "-g", "25", "-c:a", audioCodec, "-ac", "2"});
    }

    // The packets of every stream of a file (checksums, sizes, timestamps), or with decode
    // its decoded pictures.
    static QByteArray packets(const QString& file, bool decode = false)
    {
        return frameSums(file, decode ? QStringList{"-map", "0:v"}
                                      : QStringList{"-map", "0", "-c", "copy"});
    }

    static QList<QJsonObject> jsonLines(const QByteArray& out)
    {
        QList<QJsonObject> lines;
        for (const QByteArray& line : out.trimmed().split('\n'))
            lines << QJsonDocument::fromJson(line).object();
        return lines;
    }

    // The per-file reader children of a run that have file open.
    static QList<pid_t> readersOf(const QString& file)
    {
        QList<pid_t> found;
        const QString target = QFileInfo(file).canonicalFilePath();
        for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
            bool number = false;
            const pid_t pid = pid_t(entry.toInt(&number));
            if (!number)
                continue;
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != "batch-reading")
                continue;
            // A reader holds few descriptors: its libraries' and the file's.
            for (int fd = 0; fd < 64; ++fd) {
                if (QFile::symLinkTarget(QStringLiteral("/proc/%1/fd/%2").arg(pid).arg(fd)) ==
                    target)
                    found << pid;
            }
        }
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(makeClip(path("clip1.flv"), 3));
        QVERIFY(makeClip(path("clip2.flv"), 3));
        QVERIFY(makeClip(path("clip3.flv"), 3));
        QVERIFY(makeH264(path("h264aac.flv"), "aac"));
        QVERIFY(makeH264(path("h264mp3.flv"), "libmp3lame"));
        QVERIFY(makeH264(path("h264aac2.flv"), "aac"));
    }

    // A run under strace: in a sanitizer build the leak check cannot run under a tracer, and a
    // SIGSEGV must end the process by that signal, as it does in a plain build.
    static QProcessEnvironment tracedEnvironment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString options = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (options.isEmpty() ? QString() : options + QLatin1Char(':')) +
                       QStringLiteral("detect_leaks=0:handle_segv=0"));
        return env;
    }

    // Every start of a program, as the kernel saw it: the run itself, then what it started.
    void theEncoderStartsOnlyToEncode_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("sources");
        QTest::addColumn<int>("encoderStarts");
        QTest::newRow("re-encoded to AVI, three at a time")
            << QStringList{"-j", "3", "--type", "avi"}
            << QStringList{"clip1.flv", "clip2.flv", "clip3.flv"} << 3;
        QTest::newRow("re-encoded to MP4 one by one")
            << QStringList{"-j", "1", "--type", "mp4"}
            << QStringList{"clip1.flv", "clip2.flv", "clip3.flv"} << 3;
        QTest::newRow("copied into MP4")
            << QStringList{"-j", "3", "--format", "same"}
            << QStringList{"h264aac.flv", "h264mp3.flv", "h264aac2.flv"} << 0;
    }
    void theEncoderStartsOnlyToEncode()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, sources);
        QFETCH(int, encoderStarts);
        const QString strace = QStandardPaths::findExecutable("strace");
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        const QString out = path(QStringLiteral("starts-") +
                                 QString::fromLatin1(QTest::currentDataTag()).remove(' '));
        QDir().mkpath(out);
        // One trace file per process: no call is split by another's.
        const QString traces = out + "/trace";
        QDir().mkpath(traces);
        QStringList files;
        for (const QString& source : sources)
            files << path(source);
        QProcess traced;
        traced.setProcessEnvironment(tracedEnvironment());
        traced.start(strace, QStringList{"-ff", "-qq", "-e", "trace=execve,execveat", "-o",
                                         traces + "/exec", program(), "-q", "-o", out} +
                                 options + files);
        QVERIFY(traced.waitForFinished(120000));
        QVERIFY2(traced.exitCode() == 0, traced.readAllStandardError().constData());
        static const QRegularExpression started(QStringLiteral("^exec(ve|veat)\\(.*= 0$"));
        QStringList starts;
        for (const QString& name : QDir(traces).entryList(QDir::Files)) {
            QFile trace(traces + "/" + name);
            QVERIFY(trace.open(QIODevice::ReadOnly));
            for (const QByteArray& line : trace.readAll().split('\n')) {
                if (started.match(QString::fromUtf8(line)).hasMatch())
                    starts << QString::fromUtf8(line);
            }
        }
        // The run's own start first.
        std::stable_sort(starts.begin(), starts.end(), [](const QString& a, const QString& b) {
            return a.startsWith("execve(") && !b.startsWith("execve(");
        });
        const QString all = starts.join('\n');
        QVERIFY2(starts.size() == 1 + encoderStarts, qPrintable(all));
        QVERIFY2(starts.first().contains("reelpress-batch"), qPrintable(all));
        // Each encoder converted one file into its output.
        for (const QString& start : starts.mid(1))
            QVERIFY2(start.contains("\"reelpress-encoder\"") && start.contains("\"-i\""),
                     qPrintable(start));
        QCOMPARE(QDir(out).entryList(QDir::Files).size(), sources.size());
    }

    // A copy opens its source once: its facts and its packets come from the same reading.
    void aCopyOpensItsSourceOnce()
    {
        const QString strace = QStandardPaths::findExecutable("strace");
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        const QString out = path("opened-once");
        QDir().mkpath(out);
        const QString source = path("h264aac.flv");
        QProcess traced;
        traced.setProcessEnvironment(tracedEnvironment());
        traced.start(strace, QStringList{"-f", "-qq", "-e", "trace=open,openat,openat2", "-P",
                                         source, "-o", out + "/trace", program(), "-q", "--format",
                                         "same", "-o", out, source});
        QVERIFY(traced.waitForFinished(120000));
        QVERIFY2(traced.exitCode() == 0, traced.readAllStandardError().constData());
        QFile trace(out + "/trace");
        QVERIFY(trace.open(QIODevice::ReadOnly));
        QByteArrayList opened;
        for (const QByteArray& line : trace.readAll().split('\n')) {
            // An opening that gave a descriptor, not a look for a folder of that name.
            if (line.contains("open") && !line.contains("O_DIRECTORY") &&
                QRegularExpression(QStringLiteral("= \\d+$"))
                    .match(QString::fromUtf8(line))
                    .hasMatch())
                opened << line;
        }
        QVERIFY2(opened.size() == 1, opened.join('\n').constData());
        QVERIFY(QFile::exists(out + "/h264aac.mp4"));
    }

    void aCopyHoldsThePacketsOfItsPrintedCommand_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("H.264 and AAC") << "h264aac.flv";
        QTest::newRow("H.264 and MP3") << "h264mp3.flv";
    }
    void aCopyHoldsThePacketsOfItsPrintedCommand()
    {
        QFETCH(QString, source);
        const QString printedFolder = path("printed-" + source);
        const QString copiedFolder = path("copied-" + source);
        QDir().mkpath(printedFolder);
        QDir().mkpath(copiedFolder);
        QProcess print;
        print.start(program(),
                    {"--format", "same", "--print-commands", "-o", printedFolder, path(source)});
        QVERIFY(print.waitForFinished(60000));
        QCOMPARE(print.exitCode(), 0);
        const QByteArray line = print.readAllStandardOutput().trimmed();
        QVERIFY2(line.contains("-c:v copy -c:a copy -movflags +faststart"), line.constData());
        QProcess shell;
        shell.start("sh", {"-c", QString::fromLocal8Bit(line)});
        QVERIFY(shell.waitForFinished(60000));
        QCOMPARE(shell.exitCode(), 0);

        QProcess copy;
        copy.start(program(), {"--format", "same", "-q", "-o", copiedFolder, path(source)});
        QVERIFY(copy.waitForFinished(60000));
        QVERIFY2(copy.exitCode() == 0, copy.readAllStandardError().constData());
        const QString name = QFileInfo(source).completeBaseName() + ".mp4";
        const QByteArray printed = packets(printedFolder + "/" + name);
        QVERIFY(printed.count('\n') > 100);
        QCOMPARE(packets(copiedFolder + "/" + name), printed);
        // Moved to the front for playing while loading, as the command asks.
        QFile written(copiedFolder + "/" + name);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        QVERIFY(bytes.indexOf("moov") >= 0 && bytes.indexOf("moov") < bytes.indexOf("mdat"));
    }

    // A file whose reading crashes or never ends: its reads held back by the tracer for a
    // while (the reader's reads of that one file alone), and its reader sent a crash
    // mid-read, or left to pass its bound. A copy reading its source is bound as a probe.
    void aFileWhoseReaderEndsBadlyFailsAlone_data()
    {
        QTest::addColumn<bool>("crash");
        QTest::addColumn<bool>("copy");
        QTest::addColumn<QString>("words");
        QTest::newRow("crash") << true << false << "ended by signal 11";
        QTest::newRow("hang") << false << false << "gave no answer in 20 s";
        QTest::newRow("a copy's crash") << true << true << "ended by signal 11";
        QTest::newRow("a copy's hang") << false << true << "gave no answer in 20 s";
    }
    void aFileWhoseReaderEndsBadlyFailsAlone()
    {
        QFETCH(bool, crash);
        QFETCH(bool, copy);
        QFETCH(QString, words);
        const QString strace = QStandardPaths::findExecutable("strace");
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        const QString folder = path(QStringLiteral("hostile-") + QTest::currentDataTag());
        QDir().mkpath(folder);
        const QString hostile = folder + "/hostile.flv";
        QVERIFY(QFile::copy(path(copy ? "h264mp3.flv" : "clip3.flv"), hostile));
        const QStringList sources =
            copy ? QStringList{path("h264aac.flv"), hostile, path("h264aac2.flv")}
                 : QStringList{path("clip1.flv"), hostile, path("clip2.flv")};
        const QStringList kind =
            copy ? QStringList{"--format", "same"} : QStringList{"--type", "avi"};
        // Microseconds: past the crash that comes first, or past the probe's 20 s bound.
        const QString delay = crash ? "2000000" : "40000000";
        QProcess batch;
        batch.setProcessEnvironment(tracedEnvironment());
        batch.start(strace, QStringList{"-f", "-qq", "-o", "/dev/null", "-P", hostile, "-e",
                                        "trace=read", "-e", "inject=read:delay_enter=" + delay,
                                        program(), "-j", "3", "--json", "-o", folder} +
                                kind + sources);
        QVERIFY(batch.waitForStarted());
        if (crash) {
            QList<pid_t> readers;
            QTRY_VERIFY_WITH_TIMEOUT(!(readers = readersOf(hostile)).isEmpty(), 20000);
            QCOMPARE(readers.size(), 1);
            QCOMPARE(::kill(readers.first(), SIGSEGV), 0);
        }
        QVERIFY(batch.waitForFinished(120000));
        QCOMPARE(batch.exitCode(), 1);
        const QList<QJsonObject> results = jsonLines(batch.readAllStandardOutput());
        QCOMPARE(results.size(), 3);
        QCOMPARE(resultFor(results, sources.first()).value("status").toString(), "converted");
        QCOMPARE(resultFor(results, sources.last()).value("status").toString(), "converted");
        const QJsonObject failed = resultFor(results, hostile);
        QCOMPARE(failed.value("status").toString(), "failed");
        QCOMPARE(failed.value("reason").toString(),
                 QStringLiteral("not readable: the reader of %1 %2").arg(hostile, words));
        QVERIFY(!outputLeft(folder + (copy ? "/hostile.mp4" : "/hostile.avi")));
        QVERIFY(readersOf(hostile).isEmpty());
    }

    // At -j 1 the next copy reads its source while one is copied, then waits, writing
    // nothing, until its turn; stopped while it waits, it leaves nothing.
    void aCopyReadsAheadAndWaitsForItsTurn_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("its turn comes") << false;
        QTest::newRow("stopped while it waits") << true;
    }
    void aCopyReadsAheadAndWaitsForItsTurn()
    {
        QFETCH(bool, stopped);
        const QString strace = QStandardPaths::findExecutable("strace");
        if (strace.isEmpty())
            QSKIP("strace is not installed");
        const QString folder = path(QStringLiteral("ahead-") + QTest::currentDataTag());
        QDir().mkpath(folder);
        const QString first = folder + "/a.flv";
        const QString next = folder + "/b.flv";
        QVERIFY(QFile::copy(path("h264aac.flv"), first));
        QVERIFY(QFile::copy(path("h264aac2.flv"), next));
        // The first file's reads slowed, so that it is still being copied while the next
        // waits.
        QProcess batch;
        batch.setProcessEnvironment(tracedEnvironment());
        batch.start(
            strace,
            QStringList{
                "-f",      "-qq", "-o",         "/dev/null", "-P",
                first,     "-e",  "trace=read", "-e",        "inject=read:delay_enter=300000",
                program(), "-j",  "1",          "--json",    "--format",
                "same",    "-o",  folder,       first,       next});
        QVERIFY(batch.waitForStarted());
        const auto waiting = [&] {
            const QList<pid_t> readers = readersOf(next);
            return readers.size() == 1 &&
                   readFile(QStringLiteral("/proc/%1/wchan").arg(readers.first()))
                       .startsWith("do_sigtimedwait");
        };
        QTRY_VERIFY_WITH_TIMEOUT(waiting(), 20000);
        QVERIFY(!readersOf(first).isEmpty());
        QCOMPARE(QFileInfo(OutputClaim::temporaryPathOf(folder + "/b.mp4")).size(), 0);
        QVERIFY(!QFile::exists(folder + "/b.mp4"));
        if (stopped) {
            const QByteArray traced =
                readFile(QStringLiteral("/proc/%1/task/%1/children").arg(batch.processId()));
            QCOMPARE(::kill(pid_t(traced.trimmed().toInt()), SIGTERM), 0);
        }
        QVERIFY(batch.waitForFinished(120000));
        const QList<QJsonObject> results = jsonLines(batch.readAllStandardOutput());
        QCOMPARE(results.size(), 2);
        if (stopped) {
            QCOMPARE(batch.exitCode(), 128 + SIGTERM);
            QCOMPARE(resultFor(results, next).value("status").toString(), "stopped");
            QVERIFY(!outputLeft(folder + "/a.mp4"));
            QVERIFY(!outputLeft(folder + "/b.mp4"));
        } else {
            QCOMPARE(batch.exitCode(), 0);
            QCOMPARE(results.first().value("source").toString(), first);
            QCOMPARE(resultFor(results, next).value("status").toString(), "converted");
            QVERIFY(qAbs(duration(probe(folder + "/b.mp4")) - 3.0) < 0.3);
        }
        QVERIFY(readersOf(first).isEmpty() && readersOf(next).isEmpty());
    }

    // Sound that is digital silence comes to almost nothing once encoded; it is a track all
    // the same, and the output that holds it is good.
    void aSilentTrackIsATrack()
    {
        const QString folder = path("silence");
        QDir().mkpath(folder);
        const QString source = folder + "/quiet.flv";
        QVERIFY(makeMedia(source, {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-f",
                                   "lavfi", "-i", "anullsrc=r=22050:cl=mono", "-t", "3", "-c:v",
                                   "flv", "-c:a", "libmp3lame", "-b:a", "16k"}));
        QProcess batch;
        batch.start(program(), {"-q", "--format", "PSP (MP4)", "--json", "-o", folder, source});
        QVERIFY(batch.waitForFinished(120000));
        const QByteArray out = batch.readAllStandardOutput();
        QVERIFY2(batch.exitCode() == 0, out.constData());
        const QJsonObject written = probe(folder + "/quiet.mp4");
        QCOMPARE(stream(written, "audio").value("codec_name").toString(), "aac");
        QVERIFY(qAbs(duration(written) - 3) < 0.3);
    }

    // Forged lines in the metadata, shorter and longer than the truth, and a forged shape:
    // the true length and shape, and the good output kept.
    void aFilesMetadataForgesNoFact_data() { ForgedMedia::addRows(); }
    void aFilesMetadataForgesNoFact()
    {
        QFETCH(QString, lines);
        const QString folder = path(QStringLiteral("forged-") +
                                    QString::fromLatin1(QTest::currentDataTag()).remove(' '));
        const QString honestFolder = folder + "/honest";
        QDir().mkpath(honestFolder);
        const QString forged = folder + "/evil.flv";
        QVERIFY(ForgedMedia::make(path("clip1.flv"), forged, lines));
        // A size the engine fits the source's picture into.
        const QStringList options{"-q", "--type", "mp4", "--size", "320x240", "--json"};
        QProcess batch;
        batch.start(program(), options + QStringList{"-o", folder, forged});
        QVERIFY(batch.waitForFinished(120000));
        const QByteArray out = batch.readAllStandardOutput();
        QVERIFY2(batch.exitCode() == 0, out.constData());
        QProcess honest;
        honest.start(program(), options + QStringList{"-o", honestFolder, path("clip1.flv")});
        QVERIFY(honest.waitForFinished(120000));
        QCOMPARE(honest.exitCode(), 0);
        const QJsonObject written = probe(folder + "/evil.mp4");
        const QJsonObject truth = probe(honestFolder + "/clip1.mp4");
        QVERIFY(qAbs(duration(written) - 3) < 0.2);
        for (const char* key : {"width", "height", "sample_aspect_ratio"})
            QCOMPARE(stream(written, "video").value(key), stream(truth, "video").value(key));
        // The same pictures: fitted into the frame as the honest file's are.
        const QByteArray pictures = packets(honestFolder + "/clip1.mp4", true);
        QVERIFY(pictures.count('\n') >= 70);
        QCOMPARE(packets(folder + "/evil.mp4", true), pictures);
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestBatchReader, QCoreApplication)
#include "tst_BatchReader.moc"
