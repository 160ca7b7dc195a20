// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/EncoderHold.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int kWaitMs = 5000;

// A process that opens the report for writing, as the encoder does first, then writes into it.
pid_t startWriter(const QByteArray& report, int kept)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::fcntl(kept, F_SETFD, 0);
        ::execl("/bin/sh", "sh", "-c", ("echo written > " + report).constData(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    return pid;
}

// Whether the process has ended, waiting at most ms for it.
bool endsWithin(pid_t pid, int ms, int* status)
{
    const int process = int(::syscall(SYS_pidfd_open, pid, 0));
    if (process < 0)
        return false;
    pollfd ended{process, POLLIN, 0};
    const bool over = ::poll(&ended, 1, ms) == 1;
    ::close(process);
    return over && ::waitpid(pid, status, 0) == pid;
}

} // namespace

// A held encoder waits at its report until it is released, and the pipe leaves no name.
class TestEncoderHold : public QObject
{
    Q_OBJECT
public:
    explicit TestEncoderHold(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void theWriterWaitsUntilReleased()
    {
        const QString folder = m_sandbox.root() + QStringLiteral("/hold");
        QVERIFY(QDir().mkpath(folder));
        EncoderHold hold;
        QString why;
        QVERIFY2(hold.open(folder, &why), qPrintable(why));
        QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList());

        const pid_t writer = startWriter(hold.reportPath(), hold.descriptor());
        QVERIFY(writer > 0);
        int status = 0;
        // Held: a loaded encoder would wait here for as long as the run wants.
        QVERIFY(!endsWithin(writer, 300, &status));

        const int report = hold.release();
        QVERIFY(report >= 0);
        QVERIFY(!hold.isOpen());
        QVERIFY(endsWithin(writer, kWaitMs, &status));
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        char text[32] = {};
        pollfd readable{report, POLLIN, 0};
        QCOMPARE(::poll(&readable, 1, kWaitMs), 1);
        QCOMPARE(::read(report, text, sizeof text - 1), ssize_t(8));
        QCOMPARE(QByteArray(text), QByteArray("written\n"));
        ::close(report);
    }

    // A folder the pipe cannot be made in is said, and the run goes on without a hold.
    void aFolderWithoutRoomIsSaid()
    {
        EncoderHold hold;
        QString why;
        QVERIFY(!hold.open(m_sandbox.root() + QStringLiteral("/no such folder"), &why));
        QVERIFY2(why.contains(QStringLiteral("no such folder")), qPrintable(why));
        QVERIFY(!hold.isOpen());
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEncoderHold, QCoreApplication)
#include "tst_EncoderHold.moc"
