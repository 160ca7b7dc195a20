// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/EngineLog.h"
#include "contract/OutputClaim.h"
#include "tests/e2e/batch/BatchHarness.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace EngineHarness;
using EngineProtocol::ENGINE_DONE;

namespace
{

// The window's engine, given a hand-off, or reelpress-batch.
enum class Program { Engine, Batch };

// What one run came to.
struct Outcome {
    bool succeeded = false;
    QString reason;
    // Where the output went: its own name, or the next free one when the claimed name was taken.
    QString placed;
};

// Another user of a folder that everyone may write: a while after a run's claimed file
// appears (from at once to well into the encoder's start), it renames a link to the victim over
// it, so that a write by that name would land in the victim.
class LinkSwapper
{
public:
    LinkSwapper(const QString& claimed, const QString& victim, std::chrono::milliseconds delay)
        : m_claimed(QFile::encodeName(claimed)), m_victim(QFile::encodeName(victim)),
          m_link(QFile::encodeName(QFileInfo(claimed).path() + QStringLiteral("/.swap-link"))),
          m_delay(delay)
    {
        m_thread = std::thread([this] { run(); });
    }
    ~LinkSwapper()
    {
        m_stop = true;
        m_thread.join();
    }
    int swaps() const { return m_swaps; }

private:
    bool claimedIsPlainFile() const
    {
        struct stat st {
        };
        return ::lstat(m_claimed.constData(), &st) == 0 && S_ISREG(st.st_mode);
    }

    void run()
    {
        while (!m_stop) {
            if (!claimedIsPlainFile()) {
                sched_yield();
                continue;
            }
            // The attacker's timing, not a wait for the run: the swap lands wherever it lands.
            const auto at = std::chrono::steady_clock::now() + m_delay;
            while (!m_stop && std::chrono::steady_clock::now() < at)
                sched_yield();
            ::unlink(m_link.constData());
            if (::symlink(m_victim.constData(), m_link.constData()) == 0 &&
                ::rename(m_link.constData(), m_claimed.constData()) == 0)
                ++m_swaps;
        }
    }

    QByteArray m_claimed;
    QByteArray m_victim;
    QByteArray m_link;
    std::chrono::milliseconds m_delay;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_swaps{0};
    std::thread m_thread;
};

} // namespace

Q_DECLARE_METATYPE(Program)

// Both programs write an output only through the file they claimed for it: a name swapped in
// the output folder meanwhile, a folder swapped for a link, or the caller's environment
// cannot take the write anywhere else.
class TestClaimedWrites : public QObject
{
    Q_OBJECT

public:
    explicit TestClaimedWrites(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString path(const QString& name) const { return m_sandbox.root() + QLatin1Char('/') + name; }
    QString clip() const { return path(QStringLiteral("media/clip.flv")); }
    QString victim() const { return path(QStringLiteral("important.txt")); }
    QString logPath() const { return m_sandbox.documentsFolder() + QStringLiteral("kodex.log"); }

    // An empty folder of the given mode.
    QString freshFolder(const QString& name, mode_t mode = 0700) const
    {
        const QString folder = path(name);
        QFile::remove(folder);
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), mode);
        return folder;
    }

    static QStringList everything(const QString& folder)
    {
        return QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    }

    QByteArray victimState() const
    {
        QFile f(victim());
        QCryptographicHash hash(QCryptographicHash::Sha256);
        if (!f.open(QIODevice::ReadOnly) || !hash.addData(&f))
            return "missing";
        struct stat st {
        };
        ::lstat(QFile::encodeName(victim()).constData(), &st);
        return hash.result().toHex() + ' ' + QByteArray::number(st.st_mode, 8);
    }

    // The window's command of each ending, as its builders write them.
    QByteArray handOffCommand(const QString& source, const QString& output) const
    {
        QByteArray options = " -vcodec msmpeg4v2 -b 768k -bt 868k -ac 2 ";
        if (output.endsWith(QLatin1String(".wmv")))
            options = " -vcodec wmv2 -b 768k -bt 868k -acodec wmav2 -ac 2 ";
        else if (output.endsWith(QLatin1String(".mp4")))
            options = " -f mp4 -vcodec mpeg4 -b 768k -ac 2 ";
        else if (output.endsWith(QLatin1String(".mp3")))
            options = " -vn -ab 128k -ac 2 ";
        return command(workCopy(m_sandbox), " -y -i " + quoted(source) + options + quoted(output));
    }

    // One run of program converting source into output (the engine) or into output's folder
    // (the batch, by output's ending), with these variables added to its environment.
    Outcome convert(Program program, const QString& source, const QString& output,
                    const QList<QPair<QByteArray, QByteArray>>& variables = {})
    {
        Outcome outcome;
        if (program == Program::Engine) {
            const qint64 mark = QFileInfo(logPath()).size();
            // The engine starts with the test's own environment.
            for (const auto& [name, value] : variables)
                qputenv(name.constData(), value);
            EngineRun run(m_sandbox);
            run.writeHandOff(handOffCommand(source, output), false);
            run.start();
            const bool ended = run.waitForExit();
            for (const auto& variable : variables)
                qunsetenv(variable.first.constData());
            if (!ended || run.values(ENGINE_DONE).size() != 1) {
                outcome.reason = QStringLiteral("the engine did not end with a report");
                return outcome;
            }
            outcome.succeeded = run.values(ENGINE_DONE).first() == 0;
            QFile log(logPath());
            if (!outcome.succeeded && log.open(QIODevice::ReadOnly) && log.seek(mark))
                outcome.reason = EngineLog::reasonIn(log.readAll(), output).value_or(QString());
            return outcome;
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : variables)
            environment.insert(QString::fromUtf8(name), QString::fromUtf8(value));
        const QString type = QFileInfo(output).suffix();
        QProcess batch;
        batch.setProcessEnvironment(environment);
        batch.start(BatchHarness::program(),
                    {"--type", type, "--json", "-o", QFileInfo(output).path(), source});
        if (!batch.waitForFinished(60000)) {
            batch.kill();
            batch.waitForFinished(5000);
            outcome.reason = QStringLiteral("the batch did not end");
            return outcome;
        }
        const QJsonObject result =
            QJsonDocument::fromJson(batch.readAllStandardOutput().split('\n').value(0)).object();
        outcome.succeeded = batch.exitCode() == 0 &&
                            result.value("status").toString() == QLatin1String("converted");
        outcome.reason = result.value("reason").toString();
        outcome.placed = result.value("output").toString();
        return outcome;
    }

    // A whole output of the clip's length at output, a plain file.
    static bool isWholeOutput(const QString& output, double seconds)
    {
        return QFileInfo(output).isFile() && !QFileInfo(output).isSymLink() &&
               qAbs(duration(probe(output)) - seconds) < 0.3;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(install(m_sandbox));
        QDir().mkpath(path(QStringLiteral("media")));
        QVERIFY(makeClip(clip(), 1, "160x120", 10));
        QVERIFY(makeClip(path(QStringLiteral("media/long.flv")), 20, "640x480"));
    }

    void init()
    {
        QFile file(victim());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("the user's own words, in a file only the user may read\n");
        file.close();
        QCOMPARE(::chmod(QFile::encodeName(victim()).constData(), 0600), 0);
    }

    // Another user renames a link to the victim over the claimed file, again and again: the
    // victim never changes, and each run either converted or failed saying why.
    void aLinkSwappedOverTheClaimIsNeverWrittenThrough_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tries");
        QTest::newRow("engine, AVI") << Program::Engine << "one.avi" << 25;
        QTest::newRow("engine, WMV") << Program::Engine << "one.wmv" << 10;
        QTest::newRow("engine, MP4") << Program::Engine << "one.mp4" << 10;
        QTest::newRow("batch, AVI") << Program::Batch << "clip.avi" << 25;
        QTest::newRow("batch, WMV") << Program::Batch << "clip.wmv" << 10;
        QTest::newRow("batch, MP3") << Program::Batch << "clip.mp3" << 10;
    }
    void aLinkSwappedOverTheClaimIsNeverWrittenThrough()
    {
        QFETCH(Program, program);
        QFETCH(QString, name);
        QFETCH(int, tries);
        const QByteArray before = victimState();
        int swapped = 0;
        int converted = 0;
        int refused = 0;   // the link found before the encoder started
        int notPlaced = 0; // the link found once the output was written
        for (int attempt = 0; attempt < tries; ++attempt) {
            // Everyone may write it, and it is not sticky: anyone may rename over any name.
            const QString folder = freshFolder(QStringLiteral("shared"), 0777);
            const QString output = folder + QLatin1Char('/') + name;
            Outcome outcome;
            {
                LinkSwapper swapper(OutputClaim::temporaryPathOf(output), victim(),
                                    std::chrono::milliseconds(attempt % 10 * 25));
                outcome = convert(program, clip(), output);
                swapped += swapper.swaps();
            }
            QCOMPARE(victimState(), before);
            if (outcome.succeeded) {
                ++converted;
                const QString placed = outcome.placed.isEmpty() ? output : outcome.placed;
                QVERIFY2(isWholeOutput(placed, 1.0), qPrintable(placed));
                continue;
            }
            QVERIFY(!QFileInfo(output).exists());
            if (outcome.reason.contains(QLatin1String("is not a regular file")))
                ++refused;
            else if (outcome.reason.contains(QLatin1String("was moved or replaced")))
                ++notPlaced;
            else
                QFAIL(
                    qPrintable(QStringLiteral("no reason that tells the swap: ") + outcome.reason));
        }
        QVERIFY2(swapped > 0, "the link never took the claimed name");
        qInfo("%d tries, %d swaps: %d converted, %d refused before the encoder started, %d not "
              "placed",
              tries, swapped, converted, refused, notPlaced);
    }

    // The output folder is moved away and a link to another folder put at its name while the
    // run writes: nothing is left in either, and the run says what happened.
    void aFolderSwappedForALinkLeavesNothing_data()
    {
        QTest::addColumn<Program>("program");
        QTest::newRow("engine") << Program::Engine;
        QTest::newRow("batch") << Program::Batch;
    }
    void aFolderSwappedForALinkLeavesNothing()
    {
        QFETCH(Program, program);
        const QString folder = freshFolder(QStringLiteral("out"));
        const QString moved = path(QStringLiteral("out.moved"));
        QDir(moved).removeRecursively();
        const QString elsewhere = freshFolder(QStringLiteral("elsewhere"));
        const QString output = folder + QStringLiteral("/long.avi");
        const QString claimed = OutputClaim::temporaryPathOf(output);

        std::atomic<bool> stop{false};
        std::atomic<bool> done{false};
        // Once the claimed file grows, the folder goes and a link takes its name.
        std::thread swapper([&] {
            while (!stop) {
                struct stat st {
                };
                if (::lstat(QFile::encodeName(claimed).constData(), &st) == 0 && st.st_size > 0) {
                    done = ::rename(QFile::encodeName(folder).constData(),
                                    QFile::encodeName(moved).constData()) == 0 &&
                           ::symlink(QFile::encodeName(elsewhere).constData(),
                                     QFile::encodeName(folder).constData()) == 0;
                    return;
                }
                sched_yield();
            }
        });
        const Outcome outcome = convert(program, path(QStringLiteral("media/long.flv")), output);
        stop = true;
        swapper.join();
        QVERIFY2(done, "the run ended before the folder was swapped");
        QVERIFY(!outcome.succeeded);
        QVERIFY2(outcome.reason.contains(QLatin1String("was moved or replaced")),
                 qPrintable(outcome.reason));
        QCOMPARE(everything(moved), QStringList());
        QCOMPARE(everything(elsewhere), QStringList());
        QFile::remove(folder);
    }

    // Variables the encoder reads would have it write a report over the victim, or colour its
    // lines: neither program passes them on, and the conversion succeeds.
    void theCallersEnvironmentDoesNotReachTheEncoder_data()
    {
        QTest::addColumn<Program>("program");
        QTest::addColumn<QString>("name");
        QTest::newRow("engine") << Program::Engine << "env.mp3";
        QTest::newRow("batch") << Program::Batch << "clip.mp3";
    }
    void theCallersEnvironmentDoesNotReachTheEncoder()
    {
        QFETCH(Program, program);
        QFETCH(QString, name);
        const QByteArray before = victimState();
        const QString folder = freshFolder(QStringLiteral("environment"));
        const Outcome outcome =
            convert(program, clip(), folder + QLatin1Char('/') + name,
                    {{"FFREPORT", "file=" + QFile::encodeName(victim()) + ":level=48"},
                     {"AV_LOG_FORCE_COLOR", "1"},
                     {"AV_LOG_FORCE_256COLOR", "1"}});
        QVERIFY2(outcome.succeeded, qPrintable(outcome.reason));
        QCOMPARE(victimState(), before);
        QCOMPARE(everything(folder), QStringList{name});
        QVERIFY(isWholeOutput(folder + QLatin1Char('/') + name, 1.0));
        QVERIFY(qgetenv("FFREPORT").isEmpty());
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestClaimedWrites, QCoreApplication)
#include "tst_ClaimedWrites.moc"
