// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/TerminationSignals.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <csignal>

namespace
{

constexpr int kBoundMs = 5000;

} // namespace

// The signals that ask the program to end arrive on the event loop, and nothing of them is
// left once the watcher is gone.
class TestTerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TestTerminationSignals(TestSandbox&) {}

private Q_SLOTS:
    void signalArrivesOnTheLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
        QTest::newRow("SIGINT") << SIGINT;
    }

    void signalArrivesOnTheLoop()
    {
        QFETCH(int, signalNumber);
        TerminationSignals watcher;
        QVERIFY(watcher.isWatching());
        QSignalSpy received(&watcher, &TerminationSignals::received);
        QCOMPARE(::raise(signalNumber), 0);
        // Nothing is delivered from inside the handler.
        QCOMPARE(received.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, kBoundMs);
        QCOMPARE(received.at(0).at(0).toInt(), signalNumber);
    }

    // Several signals before the loop runs again are all delivered, in order.
    void burstIsDeliveredInOrder()
    {
        TerminationSignals watcher;
        QSignalSpy received(&watcher, &TerminationSignals::received);
        for (int signalNumber : {SIGHUP, SIGTERM, SIGTERM})
            QCOMPARE(::raise(signalNumber), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received.count(), 3, kBoundMs);
        QCOMPARE(received.at(0).at(0).toInt(), SIGHUP);
        QCOMPARE(received.at(2).at(0).toInt(), SIGTERM);
    }

    // The handler that was there before comes back.
    void previousHandlerRestored()
    {
        struct sigaction own {
        };
        own.sa_handler = ownHandler;
        struct sigaction before {
        };
        QCOMPARE(::sigaction(SIGTERM, &own, &before), 0);
        {
            TerminationSignals watcher;
            QCOMPARE(handlerOf(SIGTERM), false);
        }
        QCOMPARE(handlerOf(SIGTERM), true);
        QCOMPARE(::sigaction(SIGTERM, &before, nullptr), 0);
    }

    // Whoever started the program asked it to ignore the signal (nohup, a background job):
    // it stays ignored, also after the watcher is gone.
    void ignoredSignalStaysIgnored()
    {
        struct sigaction ignore {
        };
        ignore.sa_handler = SIG_IGN;
        struct sigaction before {
        };
        QCOMPARE(::sigaction(SIGHUP, &ignore, &before), 0);
        {
            TerminationSignals watcher;
            QVERIFY(isIgnored(SIGHUP));
            QVERIFY(!isIgnored(SIGTERM));
        }
        QVERIFY(isIgnored(SIGHUP));
        QCOMPARE(::sigaction(SIGHUP, &before, nullptr), 0);
    }

private:
    static void ownHandler(int) {}

    // True when the signal's handler is ownHandler.
    static bool handlerOf(int signalNumber)
    {
        struct sigaction now {
        };
        ::sigaction(signalNumber, nullptr, &now);
        return now.sa_handler == ownHandler;
    }

    static bool isIgnored(int signalNumber)
    {
        struct sigaction now {
        };
        ::sigaction(signalNumber, nullptr, &now);
        return now.sa_handler == SIG_IGN;
    }
};

REEL_TEST_MAIN(TestTerminationSignals, QCoreApplication)
#include "tst_TerminationSignals.moc"
