// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/e2e/batch/BatchHarness.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace BatchHarness;
using namespace EngineHarness;

namespace
{
enum class Moment { Probing, Converting, BetweenFiles };
} // namespace

Q_DECLARE_METATYPE(Moment)

// How reelpress-batch ends, and what it leaves: every signal a terminal, a scheduler or a
// pipe sends, at each moment of a file, stops every encoder and leaves no partial output and
// no temporary folder; outputs are claimed while written, so runs into one folder keep apart.
class TestBatchEnds : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchEnds(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString path(const QString& name) const { return m_sandbox.root() + QLatin1Char('/') + name; }

    QString outputFolder(const QString& name) const
    {
        return freshFolder(path(QStringLiteral("out/") + name));
    }

    // Everything in a folder, hidden files included.
    static QStringList everything(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }

    static QByteArray readFile(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static void writeFile(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // The live children of a process, with their command lines.
    static QHash<qint64, QByteArray> childrenOf(qint64 parent)
    {
        QHash<qint64, QByteArray> children;
        for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            bool isPid = false;
            const qint64 pid = entry.toLongLong(&isPid);
            if (!isPid)
                continue;
            // "pid (name) state ppid ...": the name may hold blanks, so read after its ')'.
            const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
            const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
            if (fields.size() > 1 && fields.at(1).toLongLong() == parent && fields.at(0) != "Z")
                children.insert(pid, readFile(QStringLiteral("/proc/%1/cmdline").arg(pid)));
        }
        return children;
    }

    static bool isAlive(qint64 pid)
    {
        const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        return !stat.isEmpty() && stat.mid(stat.lastIndexOf(')') + 2, 1) != "Z";
    }

private Q_SLOTS:
    void initTestCase()
    {
        QDir().mkpath(path("media"));
        QVERIFY(makeClip(path("media/short.flv"), 2));
        QVERIFY(makeClip(path("media/long.flv"), 20, "640x480"));
        QVERIFY(makeClip(path("media/longer.flv"), 20, "640x480"));
        QDir().mkpath(path("a"));
        QDir().mkpath(path("b"));
        QVERIFY(QFile::copy(path("media/longer.flv"), path("a/clip.flv")));
        QVERIFY(QFile::copy(path("media/short.flv"), path("b/clip.flv")));
        // Files are taken in the order of their paths: this one before the long ones.
        QVERIFY(QFile::copy(path("media/short.flv"), path("media/between.flv")));
    }

    // SIGPIPE stands for a standard output whose reader goes away.
    void everySignalAtEveryMomentLeavesNothingBehind_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<Moment>("moment");
        const QList<QPair<const char*, int>> signals_{{"SIGINT", SIGINT},
                                                      {"SIGTERM", SIGTERM},
                                                      {"SIGHUP", SIGHUP},
                                                      {"SIGQUIT", SIGQUIT},
                                                      {"output closed", SIGPIPE}};
        const QList<QPair<const char*, Moment>> moments{{"probing", Moment::Probing},
                                                        {"converting", Moment::Converting},
                                                        {"between files", Moment::BetweenFiles}};
        for (const auto& [signalName, signal] : signals_) {
            for (const auto& [momentName, moment] : moments)
                QTest::addRow("%s while %s", signalName, momentName) << signal << moment;
        }
    }
    void everySignalAtEveryMomentLeavesNothingBehind()
    {
        QFETCH(int, signal);
        QFETCH(Moment, moment);
        const QString out = outputFolder(QStringLiteral("signalled"));
        const QString tmp = path("tmp");
        QStringList sources{path("media/long.flv"), path("media/longer.flv")};
        QStringList finished; // outputs that are whole before the signal
        if (moment == Moment::BetweenFiles) {
            sources.prepend(path("media/between.flv"));
            finished << QStringLiteral("between.mp4");
        }

        // Standard output is a pipe of this test's own, so that it can close its reading end.
        int pipeEnds[2];
        QCOMPARE(::pipe2(pipeEnds, O_CLOEXEC), 0);
        QProcess batch;
        batch.setChildProcessModifier([&pipeEnds] { ::dup2(pipeEnds[1], STDOUT_FILENO); });
        batch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        batch.start(program(),
                    QStringList{"--format", "PSP (MP4-AVC)", "--size", "720x480", "-j",
                                moment == Moment::Converting ? "2" : "1", "--json", "-o", out} +
                        sources);
        ::close(pipeEnds[1]);
        const auto closeOutput = qScopeGuard([&pipeEnds] {
            if (pipeEnds[0] >= 0)
                ::close(pipeEnds[0]);
        });
        QVERIFY(batch.waitForStarted(10000));
        const qint64 pid = batch.processId();

        // Every encoder and reader this run starts; the reader is held still once seen, so
        // the signal surely finds the first file probing.
        QSet<qint64> encoders;
        const auto reached = [&] {
            QHash<qint64, QByteArray> children = childrenOf(pid);
            for (const qint64 child : children.keys())
                children.insert(childrenOf(child));
            for (auto child = children.begin(); child != children.end(); ++child) {
                encoders.insert(child.key());
                if (moment == Moment::Probing &&
                    readFile(QStringLiteral("/proc/%1/comm").arg(child.key())).trimmed() ==
                        "batch-reader") {
                    ::kill(pid_t(child.key()), SIGSTOP);
                    return true;
                }
            }
            switch (moment) {
            case Moment::Probing:
                return false;
            case Moment::Converting: {
                const QFileInfoList files = QDir(out).entryInfoList(QDir::Files | QDir::Hidden);
                return files.size() == 2 && files.at(0).size() > 0 && files.at(1).size() > 0;
            }
            case Moment::BetweenFiles:
                return QFile::exists(out + QStringLiteral("/between.mp4"));
            }
            return false;
        };
        QVERIFY(QTest::qWaitFor(reached, 60000));
        if (signal == SIGPIPE) {
            ::close(pipeEnds[0]);
            pipeEnds[0] = -1;
        } else {
            ::kill(pid_t(pid), signal);
        }

        QVERIFY(batch.waitForFinished(15000));
        QCOMPARE(batch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(batch.exitCode(), 128 + signal);
        QCOMPARE(everything(out), finished);
        for (const QString& name : std::as_const(finished))
            QVERIFY(qAbs(duration(probe(out + QLatin1Char('/') + name)) - 2.0) < 0.3);
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         return std::none_of(encoders.begin(), encoders.end(),
                                             [](qint64 encoder) { return isAlive(encoder); });
                     },
                     5000),
                 "an encoder outlived the run");
        QCOMPARE(QDir(tmp).entryList({"reelpress-batch-*"}, QDir::AllEntries | QDir::Hidden),
                 QStringList());
    }

    // A name is claimed while its output is written: another run, or a killed run's left-over,
    // never makes a run report a file it did not write, and an older finished file is
    // replaced.
    void outputsAreClaimedWhileWritten_data()
    {
        QTest::addColumn<QString>("before");  // what the folder holds: a name, or none
        QTest::addColumn<bool>("beforeHeld"); // a live process holds it as a claim
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("output");
        QTest::newRow("nothing there")
            << QString() << false << QStringList{"short.avi"} << "short.avi";
        QTest::newRow("an older finished file is replaced")
            << "short.avi" << false << QStringList{"short.avi"} << "short.avi";
        QTest::newRow("a killed run's left-over is cleared")
            << ".short.partial.avi" << false << QStringList{"short.avi"} << "short.avi";
        QTest::newRow("a name a live run holds is named around")
            << ".short.partial.avi" << true << QStringList{".short.partial.avi", "short (2).avi"}
            << "short (2).avi";
    }
    void outputsAreClaimedWhileWritten()
    {
        QFETCH(QString, before);
        QFETCH(bool, beforeHeld);
        QFETCH(QString, output);
        const QString out = outputFolder(QStringLiteral("claimed"));
        const QByteArray placeholder("not a video\n");
        int held = -1;
        if (!before.isEmpty()) {
            writeFile(out + QLatin1Char('/') + before, placeholder);
            if (beforeHeld) {
                held = ::open(QFile::encodeName(out + QLatin1Char('/') + before).constData(),
                              O_RDONLY | O_CLOEXEC);
                QCOMPARE(::flock(held, LOCK_EX), 0);
            }
        }
        const auto unlock = qScopeGuard([held] {
            if (held >= 0)
                ::close(held);
        });

        QProcess batch;
        batch.start(program(), {"--type", "avi", "--json", "-o", out, path("media/short.flv")});
        QVERIFY(batch.waitForFinished(60000));
        QCOMPARE(batch.exitCode(), 0);
        const QList<QJsonObject> results = jsonLines(batch.readAllStandardOutput());
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.first().value("output").toString(), out + QLatin1Char('/') + output);
        QTEST(everything(out), "after");
        QVERIFY(qAbs(duration(probe(out + QLatin1Char('/') + output)) - 2.0) < 0.3);
        if (beforeHeld)
            QCOMPARE(readFile(out + QLatin1Char('/') + before), placeholder);
    }

    // Two runs into one folder at once, their sources of one name: each reports its own file,
    // and the one being written never carries its final name.
    void twoRunsIntoOneFolderKeepApart()
    {
        const QString out = outputFolder(QStringLiteral("shared"));
        const QStringList profile{"--format", "PSP (MP4-AVC)", "--size", "720x480", "--json", "-o",
                                  out};
        QProcess first;
        first.start(program(), profile + QStringList{path("a/clip.flv")});
        QVERIFY(QTest::qWaitFor(
            [&] { return QFileInfo(out + QStringLiteral("/.clip.partial.mp4")).size() > 0; },
            60000));
        QVERIFY(!QFile::exists(out + QStringLiteral("/clip.mp4")));

        QProcess second;
        second.start(program(), profile + QStringList{path("b/clip.flv")});
        QVERIFY(second.waitForFinished(60000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(first.state() == QProcess::Running, "the first run ended too early to tell");
        QVERIFY(!QFile::exists(out + QStringLiteral("/clip.mp4")));
        QVERIFY(first.waitForFinished(120000));
        QCOMPARE(first.exitCode(), 0);

        const QJsonObject firstResult = jsonLines(first.readAllStandardOutput()).value(0);
        const QJsonObject secondResult = jsonLines(second.readAllStandardOutput()).value(0);
        QCOMPARE(firstResult.value("output").toString(), out + QStringLiteral("/clip.mp4"));
        QCOMPARE(secondResult.value("output").toString(), out + QStringLiteral("/clip (2).mp4"));
        QCOMPARE(everything(out), QStringList({"clip (2).mp4", "clip.mp4"}));
        QVERIFY(qAbs(duration(probe(out + QStringLiteral("/clip.mp4"))) - 20.0) < 0.5);
        QVERIFY(qAbs(duration(probe(out + QStringLiteral("/clip (2).mp4"))) - 2.0) < 0.3);
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestBatchEnds, QCoreApplication)
#include "tst_BatchEnds.moc"
