// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RunLog.h"
#include "engine/RunOutcome.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>

#include <sys/stat.h>

// Feeds hand-built run facts to RunOutcomes and checks the verdicts, then checks that RunLog keeps
// its log within a byte limit and refuses to write to unsuitable paths. QtTest runs each private
// slot as a test and pairs a slot with the _data slot of the same name, whose rows arrive through
// QFETCH. The metatype declarations let these types serve as table columns. The verdict tests work
// on values alone, while the file tests create their files under the sandbox root.
Q_DECLARE_METATYPE(RunFacts)
Q_DECLARE_METATYPE(RunOutcome)
Q_DECLARE_METATYPE(std::optional<double>)

namespace
{

// A finished conversion of a 3 s source that wrote all of it.
RunFacts converted()
{
    // The exit code, crash and stop flags are left at their defaults, so the rows that expect
    // success also depend on those defaults describing a clean run.
    RunFacts f;
    f.started = true;
    f.outputBytes = 40000;
    f.outputSeconds = 3.02;
    f.expectedSeconds = 3.0;
    return f;
}

// Change must take its RunFacts by reference, as the copy made here is what gets returned. Each
// row then differs from a successful run only in what its lambda sets, so a changed verdict can be
// traced to that one change.
template <typename Change> RunFacts with(Change change)
{
    RunFacts f = converted();
    change(f);
    return f;
}

} // namespace

class TestEngineOutcome : public QObject
{
    Q_OBJECT

public:
    explicit TestEngineOutcome(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void conversion_data()
    {
        QTest::addColumn<RunFacts>("facts");
        QTest::addColumn<RunOutcome>("outcome");
        QTest::newRow("all written") << converted() << RunOutcome::Succeeded;
        // 3.4 s against an expected 3.0 s is 0.4 s too long and still counts as success, so the
        // length check needs some tolerance.
        QTest::newRow("slightly longer")
            << with([](RunFacts& f) { f.outputSeconds = 3.4; }) << RunOutcome::Succeeded;
        QTest::newRow("unknown source length")
            << with([](RunFacts& f) { f.expectedSeconds.reset(); }) << RunOutcome::Succeeded;
        // The non-zero exit code alone would give EncoderFailed, so the stop request has to be
        // looked at before the exit code.
        QTest::newRow("stop wins") << with([](RunFacts& f) {
            f.stopRequested = true;
            f.exitCode = 255;
        }) << RunOutcome::Stopped;
        QTest::newRow("not started")
            << with([](RunFacts& f) { f.started = false; }) << RunOutcome::NotStarted;
        QTest::newRow("crashed") << with([](RunFacts& f) { f.crashed = true; })
                                 << RunOutcome::Crashed;
        QTest::newRow("error exit")
            << with([](RunFacts& f) { f.exitCode = 1; }) << RunOutcome::EncoderFailed;
        // A size of -1 stands for a missing file and 0 for an empty one; both end in the same
        // verdict.
        QTest::newRow("no file") << with([](RunFacts& f) { f.outputBytes = -1; })
                                 << RunOutcome::NoOutput;
        QTest::newRow("empty file")
            << with([](RunFacts& f) { f.outputBytes = 0; }) << RunOutcome::NoOutput;
        QTest::newRow("truncated source")
            << with([](RunFacts& f) { f.outputSeconds = 1.5; }) << RunOutcome::WrongLength;
        QTest::newRow("nothing written")
            << with([](RunFacts& f) { f.outputSeconds = 0; }) << RunOutcome::WrongLength;
        // An unknown source length is forgiven above, but an unknown output length is not, because
        // then nothing shows that anything was written.
        QTest::newRow("no length told")
            << with([](RunFacts& f) { f.outputSeconds.reset(); }) << RunOutcome::WrongLength;
        // Zero is a known expectation, unlike an empty optional. The output is only 0.04 s longer,
        // well within the 0.4 s accepted above, so zero needs its own check ahead of the
        // tolerance.
        QTest::newRow("start past the end") << with([](RunFacts& f) {
            f.expectedSeconds = 0;
            f.outputSeconds = 0.04;
        }) << RunOutcome::WrongLength;
    }

    void conversion()
    {
        QFETCH(RunFacts, facts);
        QFETCH(RunOutcome, outcome);
        QCOMPARE(RunOutcomes::decide(facts), outcome);
    }

    void expectedLength_data()
    {
        QTest::addColumn<std::optional<double>>("source");
        QTest::addColumn<std::optional<double>>("start");
        QTest::addColumn<std::optional<double>>("length");
        QTest::addColumn<std::optional<double>>("expected");
        using O = std::optional<double>;
        QTest::newRow("untrimmed") << O(30.0) << O() << O() << O(30.0);
        QTest::newRow("trim inside") << O(30.0) << O(10.0) << O(5.0) << O(5.0);
        // Only 30 - 25 = 5 s remain after the start, so the requested 10 s is cut to 5.
        QTest::newRow("trim past the end") << O(30.0) << O(25.0) << O(10.0) << O(5.0);
        // 30 - 40 is negative and is held at 0 rather than becoming empty, which keeps it apart
        // from "unknown".
        QTest::newRow("start past the end") << O(30.0) << O(40.0) << O(10.0) << O(0.0);
        // Without a source length there is nothing to cut against, so the requested length is
        // taken as it is.
        QTest::newRow("source unknown") << O() << O(10.0) << O(5.0) << O(5.0);
        QTest::newRow("nothing known") << O() << O() << O() << O();
    }

    void expectedLength()
    {
        QFETCH(std::optional<double>, source);
        QFETCH(std::optional<double>, start);
        QFETCH(std::optional<double>, length);
        QFETCH(std::optional<double>, expected);
        QCOMPARE(RunOutcomes::expectedSeconds(source, start, length), expected);
    }

    void probe()
    {
        RunFacts f = converted();
        QCOMPARE(RunOutcomes::decideProbe(f, true, 3.03), RunOutcome::Succeeded);
        QCOMPARE(RunOutcomes::decideProbe(f, false, 3.03), RunOutcome::NoOutput);
        QCOMPARE(RunOutcomes::decideProbe(f, true, std::nullopt), RunOutcome::WrongLength);
        // The other two arguments are good again here, so the verdict can come only from the exit
        // code.
        f.exitCode = 1;
        QCOMPARE(RunOutcomes::decideProbe(f, true, 3.03), RunOutcome::EncoderFailed);
        // Fractions are dropped, so 3.99 gives 3, but the result never falls below 1: both 0.4 and
        // 0.0 give 1.
        QCOMPARE(RunOutcomes::probeSeconds(3.99), 3);
        QCOMPARE(RunOutcomes::probeSeconds(0.4), 1);
        QCOMPARE(RunOutcomes::probeSeconds(0.0), 1);
        QCOMPARE(RunOutcomes::probeSeconds(3725.5), 3725);
    }

    void logStaysCapped()
    {
        QCOMPARE(RunLog::appended("a\n\n", "b\n\n", 100), QByteArray("a\n\nb\n\n"));
        QByteArray log;
        for (int i = 0; i < 200; ++i) {
            // An entry with a three-digit number is 18 bytes, so at most 16 of them (288 bytes)
            // fit into 300 and the older ones must be dropped many times over.
            const QByteArray entry = "[run " + QByteArray::number(i) + "]\nran: x\n\n";
            log = RunLog::appended(log, entry, 300);
            QVERIFY(log.size() <= 300);
            QVERIFY(log.endsWith(entry));
            QVERIFY(log.startsWith("[run ")); // whole entries only
        }
        // An entry larger than the cap keeps its newest lines.
        const QByteArray big = QByteArray("line\n").repeated(100);
        // The 500 bytes hold no blank line at which to cut, so the cut must fall between lines: at
        // most 20 lines of 5 bytes remain, and the old entry is gone.
        const QByteArray capped = RunLog::appended("old\n\n", big, 100);
        QVERIFY(capped.size() <= 100);
        QVERIFY(capped.startsWith("line\n"));
    }

    void logFileStaysCapped()
    {
        const QString path = m_sandbox.root() + QStringLiteral("/run.log");
        // The later entries are 10 bytes each, so no more than six fit into 64.
        for (int i = 0; i < 50; ++i)
            QVERIFY(RunLog::append(path, "[run " + QByteArray::number(i) + "]\n\n", 64));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray log = file.readAll();
        QVERIFY(log.size() <= 64);
        QVERIFY(log.startsWith("[run "));
        QVERIFY(log.endsWith("[run 49]\n\n"));
    }

    // The log is written only as this user's own regular file: never through a link, never
    // into a pipe, a folder or a file others may change.
    void logIsWrittenOnlyAsItsOwnFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("link to a file") << "link";
        QTest::newRow("dangling link") << "dangling";
        QTest::newRow("pipe") << "pipe";
        QTest::newRow("folder") << "folder";
        QTest::newRow("others may write") << "open";
    }
    void logIsWrittenOnlyAsItsOwnFile()
    {
        QFETCH(QString, kind);
        // Each row gets its own folder, so a link or pipe made for one kind can't be in the way of
        // the next.
        const QString folder = m_sandbox.root() + QStringLiteral("/log-") + kind;
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/kodex.log");
        const QString target = folder + QStringLiteral("/target");
        const QByteArray kept("kept\n");
        {
            // The inner scope closes the file, so its bytes are on disk before the last branch
            // copies it.
            QFile file(target);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(kept);
        }
        // Apart from the kind under test, each path is made as acceptable as possible: the pipe
        // has mode 0600, for instance. The last branch uses chmod because it sets 0666 regardless
        // of the umask.
        if (kind == "link")
            QVERIFY(QFile::link(target, path));
        else if (kind == "dangling")
            QVERIFY(QFile::link(folder + QStringLiteral("/nowhere"), path));
        else if (kind == "pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == "folder")
            QVERIFY(QDir().mkpath(path));
        else
            QVERIFY(QFile::copy(target, path) &&
                    ::chmod(QFile::encodeName(path).constData(), 0666) == 0);
        QString why;
        QVERIFY(!RunLog::append(path, "[run]\n\n", RunLog::kCapBytes, &why));
        QVERIFY(!why.isEmpty());
        // A refusal alone is not enough: an append that followed the link before failing would
        // show up as changed bytes here, or as a new "nowhere" file in the dangling row.
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), kept);
        QVERIFY(!QFile::exists(folder + QStringLiteral("/nowhere")));
    }

private:
    // Only a reference is held, so the sandbox must outlive the test object.
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEngineOutcome, QCoreApplication)
#include "tst_EngineOutcome.moc"
