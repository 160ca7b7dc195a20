// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/ProgressReport.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QtTest>

#include <climits>

// Feeds one BatchProgress at a time to progressReport and checks the three results. Percent covers
// the current job, position covers the whole batch, and the time text projects the remaining time
// from the seconds elapsed and the share of the batch done. A negative job position or a job
// without length gives no report at all.
class TestProgressReport : public QObject
{
    Q_OBJECT
public:
    explicit TestProgressReport(TestSandbox&) {}

private Q_SLOTS:
    void reportShowsPercentPositionAndTimes_data()
    {
        QTest::addColumn<int>("p");
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<quint32>("start");
        QTest::addColumn<quint32>("now");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("percent");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("time"); // empty: the time text keeps its value

        // 50 of 500 is 10 %; 100 done plus 50 is position 150; 30 s for 150 leaves 30 * 450 / 150
        // = 90 s.
        QTest::newRow("two rows done, 30 s in")
            << 50 << 500 << 100 << 600 << 1000u << 31000u << true << 10 << 150
            << "00:00:30 elapsed   00:01:30 remaining";
        // At position 0 there is nothing to project from, so the time text is left alone.
        QTest::newRow("first report at 0")
            << 0 << 65 << 0 << 200 << 0u << 5000u << true << 0 << 0 << "";
        // 1999 ms count as 1 s before projecting: 1 * 2 / 1 is 2 s, where 1.999 s would give 3.
        QTest::newRow("truncates toward zero") << 1 << 3 << 0 << 3 << 0u << 1999u << true << 33 << 1
                                               << "00:00:01 elapsed   00:00:02 remaining";
        // Whatever the engine says, the numbers stay in their ranges.
        QTest::newRow("past the job's end") << 130 << 100 << 0 << 100 << 0u << 60000u << true << 100
                                            << 100 << "00:01:00 elapsed   00:00:00 remaining";
        QTest::newRow("largest report") << INT_MAX << 12 << 0 << 12 << 0u << 3000u << true << 100
                                        << 12 << "00:00:03 elapsed   00:00:00 remaining";
        // The sum would be 50 above INT_MAX, so it must be limited without overflowing an int.
        QTest::newRow("batch position at the largest count")
            << 100 << 100 << INT_MAX - 50 << INT_MAX << 0u << 1000u << true << 100 << INT_MAX
            << "00:00:01 elapsed   00:00:00 remaining";
        // The remaining time is held at 2147483520 s, which is 596523:12:00.
        QTest::newRow("remaining time longer than a count holds")
            << 1 << INT_MAX << 0 << INT_MAX << 0u << 0xFFFFFFFFu << true << 0 << 1
            << "1193:02:47 elapsed   596523:12:00 remaining";
        // Unsigned subtraction carries across the wrap: 4096 + 6000 = 10096 ms, so 10 s.
        QTest::newRow("tick counter wrapped")
            << 10 << 100 << 0 << 100 << 0xFFFFF000u << 6000u << true << 10 << 10
            << "00:00:10 elapsed   00:01:30 remaining";
        QTest::newRow("negative report")
            << -5 << 100 << 0 << 100 << 0u << 0u << false << 0 << 0 << "";
        QTest::newRow("job without length")
            << 5 << 0 << 0 << 100 << 0u << 0u << false << 0 << 0 << "";
    }
    void reportShowsPercentPositionAndTimes()
    {
        QFETCH(int, p);
        QFETCH(int, duration);
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(quint32, start);
        QFETCH(quint32, now);
        QFETCH(bool, shown);
        BatchProgress progress;
        progress.jobPosition = p;
        progress.jobDuration = duration;
        progress.doneSeconds = done;
        progress.totalSeconds = total;
        progress.startTick = start;
        progress.nowTick = now;
        const std::optional<ProgressReport> report = progressReport(progress);
        QCOMPARE(report.has_value(), shown);
        // Without a report there is nothing to dereference, and the row's other columns are
        // fillers.
        if (!shown)
            return;
        QFETCH(int, percent);
        QFETCH(int, position);
        QFETCH(QString, time);
        QCOMPARE(report->percent, percent);
        QCOMPARE(report->position, position);
        QCOMPARE(report->timeText.value_or(QString()), time);
    }
};

REEL_TEST_MAIN(TestProgressReport, QCoreApplication)
#include "tst_ProgressReport.moc"
