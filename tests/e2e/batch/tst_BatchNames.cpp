// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/OutputClaim.h"
#include "tests/e2e/batch/BatchHarness.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace BatchHarness;
using namespace EngineHarness;

// What reelpress-batch names its outputs, and what it never replaces: runs that overlap in
// one folder, names at the length the file system allows, another user's file in a shared
// folder, a hidden source's name.
class TestBatchNames : public QObject
{
    Q_OBJECT

public:
    explicit TestBatchNames(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    static constexpr int kRunBoundMs = 180000;

    QString path(const QString& name) const { return m_sandbox.root() + QLatin1Char('/') + name; }

    QString outputFolder(const QString& name) const
    {
        return freshFolder(path(QStringLiteral("out/") + name));
    }

    // Every name in a folder, hidden ones too.
    static QStringList entries(const QString& folder)
    {
        QStringList names = QDir(folder).entryList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        names.sort();
        return names;
    }

    // A run in its own process group, so that it can be held still with its encoder and
    // reader.
    static void startGroup(QProcess& batch, const QStringList& arguments)
    {
        batch.setChildProcessModifier([] { ::setpgid(0, 0); });
        batch.start(program(), arguments);
    }

    struct Run {
        int exitCode = -1;
        QList<QJsonObject> results;
        QByteArray err;
    };

    static Run finish(QProcess& batch)
    {
        const BatchHarness::Run r = BatchHarness::finish(batch, kRunBoundMs);
        return {r.exitCode, jsonLines(r.out), r.err};
    }

    static Run run(const QStringList& arguments)
    {
        QProcess batch;
        batch.start(program(), arguments);
        return finish(batch);
    }

    // Whether the process blocks the signal, as the program does from its first step on.
    static bool blocks(qint64 process, int signal)
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(process));
        if (!status.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("SigBlk:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1;
        }
        return false;
    }

    static QString text(const QJsonObject& result, const char* key)
    {
        return result.value(QLatin1String(key)).toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(path("a")) && QDir().mkpath(path("b")));
        for (const char* name : {"c0.flv", "c1.flv", "c2.flv"}) {
            QVERIFY(makeClip(path("a/") + name, 6));
            QVERIFY(makeClip(path("b/") + name, 1));
        }
        QVERIFY(makeClip(path("short.flv"), 1));
    }

    // Run A converts three 6 s clips one by one; run B converts three 1 s clips of the same
    // names into the same folder while A is held still at one moment or another. Every
    // output either run reports is there, under the name it reported, with that run's
    // content, and nothing else is left.
    void overlappingRunsKeepEveryOutput_data()
    {
        QTest::addColumn<QString>("heldAt"); // A is held while it writes this output
        QTest::newRow("A writing its first") << ".c0.partial.avi";
        QTest::newRow("A writing its second") << ".c1.partial.avi";
        QTest::newRow("A writing its last") << ".c2.partial.avi";
    }
    void overlappingRunsKeepEveryOutput()
    {
        QFETCH(QString, heldAt);
        const QString folder = outputFolder(QString::fromLatin1(QTest::currentDataTag()));
        QProcess a;
        startGroup(a, {"--json", "-q", "-j", "1", "--type", "avi", "-o", folder, path("a")});
        QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(folder + '/' + heldAt) || a.state() == QProcess::NotRunning, kRunBoundMs);
        const pid_t group = pid_t(a.processId());
        QVERIFY(group > 0);
        QCOMPARE(::killpg(group, SIGSTOP), 0);
        auto resume = qScopeGuard([group] { ::killpg(group, SIGCONT); });

        const Run b = run({"--json", "-q", "-j", "2", "--type", "avi", "-o", folder, path("b")});
        QVERIFY2(b.exitCode == 0, b.err.constData());
        resume.dismiss();
        QCOMPARE(::killpg(group, SIGCONT), 0);
        const Run ra = finish(a);
        QVERIFY2(ra.exitCode == 0, ra.err.constData());

        QSet<QString> reported;
        for (const auto& [runResults, seconds] :
             {std::pair{ra.results, 6.0}, std::pair{b.results, 1.0}}) {
            QCOMPARE(runResults.size(), 3);
            for (const QJsonObject& result : runResults) {
                QCOMPARE(text(result, "status"), QStringLiteral("converted"));
                const QString output = text(result, "output");
                QVERIFY2(!reported.contains(output), qPrintable(output + " reported twice"));
                reported.insert(output);
                const QJsonObject facts = probe(output);
                QVERIFY2(qAbs(duration(facts) - seconds) < 0.5,
                         qPrintable(QStringLiteral("%1 holds %2 s, not %3 s")
                                        .arg(output)
                                        .arg(duration(facts))
                                        .arg(seconds)));
                QCOMPARE(stream(facts, "video").value("codec_name").toString(),
                         QStringLiteral("msmpeg4v2"));
            }
        }
        QStringList names;
        for (const QString& output : reported)
            names << QFileInfo(output).fileName();
        names.sort();
        QCOMPARE(entries(folder), names);
    }

    // Output names of every length up to the most a file system takes: each converts, or,
    // where its numbered name (the second file of one name) would pass 255 bytes, fails with
    // the reason; the run ends in its bound, and nothing hidden is left.
    void longNamesConvertOrFailWithTheReason()
    {
        const QString sources = path("long");
        QVERIFY(QDir().mkpath(sources + "/x") && QDir().mkpath(sources + "/y"));
        QMap<QString, int> lengthOf;
        for (int bytes = 230; bytes <= 255; ++bytes) {
            const QString name = QString(bytes - 4, QLatin1Char('n')) + QStringLiteral(".flv");
            for (const char* sub : {"/x/", "/y/"})
                QVERIFY(QFile::copy(path("short.flv"), sources + sub + name));
            lengthOf.insert(sources + "/x/" + name, bytes);
            lengthOf.insert(sources + "/y/" + name, bytes);
        }
        const QString folder = outputFolder("long");
        QElapsedTimer clock;
        clock.start();
        const Run r =
            run({"--json", "-q", "-j", "2", "--type", "avi", "-r", "-o", folder, sources});
        QVERIFY2(r.exitCode == 1, r.err.constData());
        QCOMPARE(r.results.size(), 52);
        int converted = 0;
        int tooLong = 0;
        for (const QJsonObject& result : r.results) {
            const int bytes = lengthOf.value(text(result, "source"));
            QVERIFY2(bytes > 0, qPrintable(text(result, "source")));
            const QString status = text(result, "status");
            const QString output = text(result, "output");
            if (status == QStringLiteral("converted")) {
                ++converted;
                QVERIFY(QFile::encodeName(QFileInfo(output).fileName()).size() <= 255);
                QVERIFY2(qAbs(duration(probe(output)) - 1) < 0.5, qPrintable(output));
                continue;
            }
            ++tooLong;
            QCOMPARE(status, QStringLiteral("failed"));
            QVERIFY2(
                bytes >= 252,
                qPrintable(
                    QStringLiteral("%1 bytes failed: %2").arg(bytes).arg(text(result, "reason"))));
            QVERIFY2(text(result, "reason").startsWith("the output name ") &&
                         text(result, "reason")
                             .contains(QStringLiteral(" is too long: %1 bytes, where "
                                                      "a file name may have at "
                                                      "most 255")
                                           .arg(bytes + 4)),
                     qPrintable(text(result, "reason")));
        }
        // Both of a name up to 251 bytes, one of each longer one.
        QCOMPARE(converted, 2 * 22 + 4);
        QCOMPARE(tooLong, 4);
        for (const QString& name : entries(folder))
            QVERIFY2(!name.startsWith('.'), qPrintable(name));
        QVERIFY(clock.elapsed() < kRunBoundMs);
    }

    // Told to end while it names many files of one name, the run ends at once, as told, and
    // leaves nothing behind.
    void endsOnSigtermWhileNaming()
    {
        const QString sources = path("many");
        const QString name = QString(247, QLatin1Char('m')) + QStringLiteral(".flv");
        for (int i = 0; i < 200; ++i) {
            const QString sub = sources + QStringLiteral("/%1/").arg(i);
            QVERIFY(QDir().mkpath(sub));
            QVERIFY(::link(QFile::encodeName(path("short.flv")).constData(),
                           QFile::encodeName(sub + name).constData()) == 0);
        }
        const QString folder = outputFolder("many");
        QProcess batch;
        batch.start(program(), {"-q", "-j", "2", "--type", "avi", "-r", "-o", folder, sources});
        QVERIFY(batch.waitForStarted());
        // Once the program takes the signal as a request to stop, not before.
        QTRY_VERIFY_WITH_TIMEOUT(blocks(batch.processId(), SIGTERM), 10000);
        QCOMPARE(::kill(pid_t(batch.processId()), SIGTERM), 0);
        QVERIFY(batch.waitForFinished(30000));
        QCOMPARE(batch.exitStatus(), QProcess::NormalExit);
        QCOMPARE(batch.exitCode(), 128 + SIGTERM);
        for (const QString& entry : entries(folder))
            QVERIFY2(!entry.startsWith('.'), qPrintable(entry));
    }

    // In a shared folder with the sticky bit, another user's file of the output's name cannot
    // be replaced: the output takes the next name, the line says so, and that file stays.
    void anotherUsersFileInAStickyFolderIsNamedAround()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, to make another user's file and run as a third user");
        const uid_t runner = 65534;
        const uid_t owner = 1;
        // Everything the run reads is open to it.
        QVERIFY(::chmod(QFile::encodeName(m_sandbox.root()).constData(), 0755) == 0);
        const QString shared = path("sticky");
        QDir(shared).removeRecursively();
        QVERIFY(QDir().mkpath(shared + "/home"));
        QVERIFY(::chmod(QFile::encodeName(shared).constData(), 01777) == 0);
        QVERIFY(::chown(QFile::encodeName(shared + "/home").constData(), runner, runner) == 0);
        QVERIFY(QFile::copy(path("short.flv"), shared + "/one.flv"));
        QVERIFY(::chmod(QFile::encodeName(shared + "/one.flv").constData(), 0644) == 0);
        const QString theirs = shared + "/one.avi";
        {
            QFile file(theirs);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("another user's file");
        }
        QVERIFY(::chown(QFile::encodeName(theirs).constData(), owner, owner) == 0);

        QProcess batch;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", shared + "/home");
        env.remove("TMPDIR");
        env.remove("XDG_RUNTIME_DIR");
        batch.setProcessEnvironment(env);
        batch.start("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups",
                                           program(), "--json", "-q", "--type", "avi", "-o", shared,
                                           shared + "/one.flv"});
        const Run r = finish(batch);
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(r.results.size(), 1);
        const QJsonObject result = r.results.first();
        QCOMPARE(text(result, "status"), QStringLiteral("converted"));
        QCOMPARE(text(result, "output"), shared + "/one (2).avi");
        QCOMPARE(text(result, "reason"),
                 QStringLiteral("the folder %1 can be written, but it lets no one replace one.avi "
                                "but its owner")
                     .arg(shared));
        QVERIFY(qAbs(duration(probe(shared + "/one (2).avi")) - 1) < 0.5);
        QFile file(theirs);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("another user's file"));
        struct stat st {
        };
        QVERIFY(::stat(QFile::encodeName(theirs).constData(), &st) == 0 && st.st_uid == owner);
    }

    // A source named ".flv" is a hidden file's name without an extension: its output is
    // ".flv.avi", hidden as its source.
    void aHiddenSourceNamedOnlyByItsExtensionConverts()
    {
        QVERIFY(QDir().mkpath(path("hidden")));
        QFile::remove(path("hidden/.flv"));
        QVERIFY(QFile::copy(path("short.flv"), path("hidden/.flv")));
        const QString folder = outputFolder("hidden");
        const Run r = run({"--json", "-q", "--type", "avi", "-o", folder, path("hidden/.flv")});
        QVERIFY2(r.exitCode == 0, r.err.constData());
        QCOMPARE(r.results.size(), 1);
        QCOMPARE(text(r.results.first(), "output"), folder + "/.flv.avi");
        QVERIFY(qAbs(duration(probe(folder + "/.flv.avi")) - 1) < 0.5);
        QCOMPARE(entries(folder), QStringList{".flv.avi"});
    }

    // A check names what it checks: an output that is no regular file is the output's fault.
    void aCheckCallsAnOutputTheOutput()
    {
        const QString folder = outputFolder("check");
        QVERIFY(::mkfifo(QFile::encodeName(folder + "/short.avi").constData(), 0644) == 0);
        const Run r =
            run({"--check", "--json", "-q", "--type", "avi", "-o", folder, path("short.flv")});
        QCOMPARE(r.exitCode, 1);
        QCOMPARE(r.results.size(), 1);
        QCOMPARE(text(r.results.first(), "status"), QStringLiteral("broken"));
        QCOMPARE(text(r.results.first(), "reason"),
                 QStringLiteral("the output %1/short.avi is not a regular file").arg(folder));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestBatchNames, QCoreApplication)
#include "tst_BatchNames.moc"
