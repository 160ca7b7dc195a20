// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/OutputClaim.h"
#include "run/BatchRun.h"
#include "tests/support/TestSandbox.h"

#include <QtTest>
#include <climits>

// The batch's sequencing alone: what each engine report means, how a batch moves from row to row,
// what its end says, and counts that stay counts whatever the engine reports.
class TestBatchRun : public QObject
{
    Q_OBJECT

public:
    // The sandbox is kept by reference, so it must outlive this object. The tests that create real
    // files put them in folders under its root.
    explicit TestBatchRun(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void reportsAreRoutedByRunKind_data()
    {
        QTest::addColumn<bool>("probing");
        QTest::addColumn<int>("code");
        // The route travels as an int because QtTest fetches, compares and prints an int as it
        // stands; the rows and the check both cast the enum.
        QTest::addColumn<int>("route");
        using R = BatchRun::Report;
        QTest::newRow("progress of a job") << false << 7002 << int(R::Progress);
        QTest::newRow("progress of a probe") << true << 7002 << int(R::Progress);
        QTest::newRow("end of a job") << false << 7003 << int(R::JobEnd);
        QTest::newRow("end of a probe") << true << 7003 << int(R::ProbeEnd);
        QTest::newRow("stop request is not a report") << false << 7001 << int(R::Ignored);
        QTest::newRow("unknown") << true << 0 << int(R::Ignored);
    }
    // The last begin call sets the kind of run, and the same code then means different things:
    // 7003 is JobEnd after beginJob() and ProbeEnd after beginProbe(). No batch needs to be open
    // for this.
    void reportsAreRoutedByRunKind()
    {
        QFETCH(bool, probing);
        QFETCH(int, code);
        QFETCH(int, route);
        BatchRun batch;
        if (probing)
            batch.beginProbe();
        else
            batch.beginJob(10);
        QCOMPARE(int(batch.classify(code)), route);
    }

    void batchWalksItsRowsAndCountsFailures()
    {
        BatchRun batch;
        QVERIFY(!batch.progress(5, 0)); // no batch yet
        // The second argument is the start time in milliseconds on the clock that progress() is
        // later given; the durations add up to 60 seconds.
        batch.beginBatch({10, 20, 30}, 1000);
        QCOMPARE(batch.state().m_nTotalSeconds, 60);
        QVERIFY(batch.state().m_bConverting);

        batch.beginJob(10);
        // At 3000 the batch has run 2000 ms and done 5 of its 60 seconds. The 55 left at that pace
        // take 2000 * 55 / 5 = 22000 ms, the 22 seconds in the text.
        const std::optional<ProgressReport> half = batch.progress(5, 3000);
        QVERIFY(half);
        // The percentage is of the job alone, 5 of 10 seconds, while the position counts from the
        // start of the batch.
        QCOMPARE(half->percent, 50);
        QCOMPARE(half->position, 5);
        QCOMPARE(*half->timeText, QStringLiteral("00:00:02 elapsed   00:00:22 remaining"));

        BatchRun::JobEnd end = batch.endJob(0, 3);
        QCOMPARE(end.row, 0);
        QVERIFY(!end.failed);
        QCOMPARE(end.doneSeconds, 10);
        // Comparing with a filled optional makes a missing next row fail the check instead of
        // being dereferenced.
        QCOMPARE(end.next, std::optional<int>(1));

        batch.beginJob(20);
        // A nonzero end value marks the row as failed, yet the batch still moves on to row 2.
        end = batch.endJob(-1, 3);
        QVERIFY(end.failed);
        QCOMPARE(end.next, std::optional<int>(2));

        batch.beginJob(30);
        end = batch.endJob(0, 3);
        // All of 10 + 20 + 30 is done: the failed row's 20 seconds count too, so the position
        // still reaches the total. With three rows, nothing follows row 2.
        QCOMPARE(end.doneSeconds, 60);
        QVERIFY(!end.next);

        batch.endBatch();
        QVERIFY(!batch.progress(5, 0));
    }

    // Starting a job clears the probing state but not the probe counter, so a number is not handed
    // out twice and the probe after the job gets 3.
    void probesAreNumberedAcrossTheWindowsLife()
    {
        BatchRun batch;
        QCOMPARE(batch.beginProbe(), 1);
        QCOMPARE(batch.beginProbe(), 2);
        batch.beginJob(5);
        QVERIFY(!batch.state().m_bProbing);
        QCOMPARE(batch.beginProbe(), 3);
    }

    void outputsOfOneBatchNeverMeet()
    {
        BatchRun batch;
        batch.beginBatch({1, 1, 1}, 0);
        const QStringList sources{"/in/a/clip.flv", "/in/b/clip.flv", "/out/clip.mp4"};
        // No name at all becomes an empty string here, which fails the comparison rather than
        // reading an empty optional.
        QCOMPARE(batch.nameOutput(sources[0], sources, "/out/", ".mp4").value_or(QString()),
                 QStringLiteral("/out/clip (2).mp4")); // a source takes the plain name
        // The plain name is the third source and "(2)" went to the first row of this batch, so the
        // second row gets "(3)".
        QCOMPARE(batch.nameOutput(sources[1], sources, "/out/", ".mp4").value_or(QString()),
                 QStringLiteral("/out/clip (3).mp4"));
        batch.beginBatch({1}, 0); // a new batch may replace the last one's outputs
        QCOMPARE(batch.nameOutput(sources[0], sources, "/out/", ".mp4").value_or(QString()),
                 QStringLiteral("/out/clip (2).mp4"));
    }

    // A name another run is writing is taken as a collision is; once that run let it go, an
    // older file of the name is replaced again.
    void namesAroundAnotherRunsClaim()
    {
        const QString folder = m_sandbox.root() + QStringLiteral("/claimed/");
        QVERIFY(QDir().mkpath(folder));
        // This file lies there in both halves of the test, so only the claim can account for the
        // different names.
        QFile older(folder + QStringLiteral("clip.mp4"));
        QVERIFY(older.open(QIODevice::WriteOnly));
        older.close();
        const QStringList sources{"/in/clip.flv"};
        OutputClaim other;
        QString why;
        QVERIFY2(other.take(folder + QStringLiteral("clip.mp4"), &why), qPrintable(why));
        BatchRun batch;
        batch.beginBatch({1}, 0);
        QCOMPARE(batch.nameOutput(sources[0], sources, folder, ".mp4").value_or(QString()),
                 folder + QStringLiteral("clip (2).mp4"));
        other.release();
        batch.beginBatch({1}, 0);
        QCOMPARE(batch.nameOutput(sources[0], sources, folder, ".mp4").value_or(QString()),
                 folder + QStringLiteral("clip.mp4"));
    }

    // A file that came to a name after the batch began is another run's: named around. The
    // file seen there at the start is an older output, which the batch replaces.
    void namesAroundAFileThatCameMeanwhile()
    {
        const QString folder = m_sandbox.root() + QStringLiteral("/meanwhile/");
        QVERIFY(QDir().mkpath(folder));
        const auto write = [&](const QString& name) {
            QFile file(folder + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        };
        write("older.mp4");
        const QStringList sources{"/in/older.flv", "/in/new.flv"};
        BatchRun batch;
        batch.beginBatch({1, 1}, 0);
        // The order matters: older.mp4 is written before the folder is looked at and new.mp4 after
        // it, and that alone sets the two files apart.
        batch.seeOutputFolder(sources, folder, ".mp4");
        write("new.mp4");
        QCOMPARE(batch.nameOutput(sources[0], sources, folder, ".mp4").value_or(QString()),
                 folder + QStringLiteral("older.mp4"));
        QCOMPARE(batch.nameOutput(sources[1], sources, folder, ".mp4").value_or(QString()),
                 folder + QStringLiteral("new (2).mp4"));
    }

    void completionSaysWhatWasSaved_data()
    {
        QTest::addColumn<QList<int>>("endValues");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("offersFolder");
        const QString saved = "\r\n\r\n/out/\r\n\r\nOpen the folder now?";
        QTest::newRow("all converted")
            << QList<int>{0, 0, 0} << "All files have been converted and saved to:" + saved << true;
        QTest::newRow("some failed")
            << QList<int>{0, -1, 0}
            << "1 of 3 files failed to convert. The others have been saved to:" + saved << true;
        QTest::newRow("all failed")
            << QList<int>{-1, -1, -1} << "No file has been converted." << false;
        // A single failed file gets the same text as a whole failed batch, not "1 of 1 files
        // failed".
        QTest::newRow("the one file failed")
            << QList<int>{-1} << "No file has been converted." << false;
    }
    void completionSaysWhatWasSaved()
    {
        QFETCH(QList<int>, endValues);
        QFETCH(QString, text);
        QFETCH(bool, offersFolder);
        BatchRun batch;
        // Parentheses make one 10-second row for each end value; braces would make a list of two
        // numbers.
        batch.beginBatch(QList<int>(endValues.size(), 10), 0);
        for (int value : endValues) {
            batch.beginJob(10);
            batch.endJob(value, int(endValues.size()));
        }
        const BatchRun::Completion completion = batch.completion(int(endValues.size()), "/out/");
        QCOMPARE(completion.text, text);
        QCOMPARE(completion.offersFolder, offersFolder);
    }

    void countsStayInRange()
    {
        BatchRun batch;
        batch.beginBatch({INT_MAX, INT_MAX, 5}, 0);
        // The true sum exceeds an int, so the total stops at INT_MAX instead of wrapping to a
        // negative number.
        QCOMPARE(batch.state().m_nTotalSeconds, INT_MAX);
        batch.beginJob(INT_MAX);
        const std::optional<ProgressReport> report = batch.progress(INT_MAX, 1000);
        QVERIFY(report);
        QCOMPARE(report->percent, 100);
        QCOMPARE(batch.state().m_nJobPosition, INT_MAX);
        QCOMPARE(batch.endJob(0, 3).doneSeconds, INT_MAX);
        batch.beginJob(INT_MAX);
        // The first job already filled the count, and adding the second leaves it at INT_MAX.
        QCOMPARE(batch.endJob(0, 3).doneSeconds, INT_MAX);
        batch.beginJob(5);
        // The engine reports second 6 of a 5-second job: the job position is held at 5 and the
        // percentage at 100.
        QCOMPARE(batch.progress(6, 2000)->percent, 100);
        QCOMPARE(batch.state().m_nJobPosition, 5);
        // The batch position is the seconds done plus the job's own, INT_MAX + 5, and is capped as
        // well.
        QCOMPARE(batch.progress(6, 2000)->position, INT_MAX);
    }

private:
    TestSandbox& m_sandbox;
};

// The class is declared in a .cpp file, so its moc output has to be included below for Q_OBJECT to
// link.
REEL_TEST_MAIN(TestBatchRun, QCoreApplication)
#include "tst_BatchRun.moc"
