// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncoderRunner.h"
#include "tests/support/TestSandbox.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>

namespace
{

constexpr int kWaitMs = 10000;

// The shell, started as encoders are, from its open file.
EncoderChild::Program shell()
{
    static const int fd = ::open("/bin/sh", O_RDONLY | O_CLOEXEC);
    return {fd, "sh"};
}

// A stand-in encoder: writes "partial" to its output, then runs until it is ended.
EncoderRunner::Job endlessJob(const QString& output, int timeBoundMs = 0)
{
    return {shell(),
            {QStringLiteral("-c"), QStringLiteral("printf partial > \"$1\"; exec sleep 61.5"),
             QStringLiteral("sh"), output},
            output,
            {},
            timeBoundMs};
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// How the runner ends a run it did not see end by itself.
class TestEncoderRunner : public QObject
{
    Q_OBJECT

public:
    explicit TestEncoderRunner(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    // A run past its bound (a probe's) is ended as a stop is, and counts as failed.
    void aRunPastItsBoundEnds()
    {
        const QString output = m_sandbox.root() + QStringLiteral("/bounded.bmp");
        EncoderRunner runner;
        QSignalSpy finished(&runner, &EncoderRunner::finished);
        runner.start(endlessJob(output, 200));
        QVERIFY(finished.wait(kWaitMs));
        QVERIFY(runner.timedOut());
        QVERIFY(!runner.stopRequested());
        QCOMPARE(RunOutcomes::decideProbe(runner.facts(), false, 3.0), RunOutcome::TimedOut);
        QVERIFY(!QFile::exists(output));
    }

    // A stopped run's partial output goes; a file that was there before the run stays.
    void stopRemovesOnlyWhatTheRunCreated_data()
    {
        QTest::addColumn<bool>("existedBefore");
        QTest::newRow("created by the run") << false;
        QTest::newRow("there before the run") << true;
    }

    void stopRemovesOnlyWhatTheRunCreated()
    {
        QFETCH(bool, existedBefore);
        const QString output = m_sandbox.root() + QStringLiteral("/stopped.mp4");
        QFile::remove(output);
        if (existedBefore) {
            QFile old(output);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        EncoderRunner runner;
        QSignalSpy finished(&runner, &EncoderRunner::finished);
        runner.start(endlessJob(output));
        QTRY_COMPARE_WITH_TIMEOUT(contents(output), QByteArray("partial"), kWaitMs);
        runner.stop();
        QVERIFY(finished.wait(kWaitMs));
        QCOMPARE(RunOutcomes::decide(runner.facts()), RunOutcome::Stopped);
        QCOMPARE(QFile::exists(output), existedBefore);
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEncoderRunner, QCoreApplication)
#include "tst_EncoderRunner.moc"
