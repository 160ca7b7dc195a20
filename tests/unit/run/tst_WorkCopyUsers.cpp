// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "run/WorkCopyUsers.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QtTest>

#include <memory>

// Windows that share a work folder, each with its own hold on it (as separate processes have):
// the copy is written anew only by the first and removed only by the last.
class TestWorkCopyUsers : public QObject
{
    Q_OBJECT
public:
    explicit TestWorkCopyUsers(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    // others: windows that joined before this one; leftFirst: how many of them left before
    // this one leaves.
    void firstWritesLastRemoves_data()
    {
        QTest::addColumn<int>("others");
        QTest::addColumn<int>("leftFirst");
        QTest::addColumn<bool>("writes");
        QTest::addColumn<bool>("removes");
        QTest::newRow("alone") << 0 << 0 << true << true;
        QTest::newRow("beside a live window") << 1 << 0 << false << false;
        QTest::newRow("after the other left") << 1 << 1 << false << true;
        QTest::newRow("two others, one left") << 2 << 1 << false << false;
    }

    void firstWritesLastRemoves()
    {
        QFETCH(int, others);
        QFETCH(int, leftFirst);
        QFETCH(bool, writes);
        QFETCH(bool, removes);
        std::vector<std::unique_ptr<WorkCopyUsers>> before;
        for (int i = 0; i < others; ++i) {
            before.push_back(std::make_unique<WorkCopyUsers>(m_sandbox.documentsFolder()));
            before.back()->join([] {});
        }
        WorkCopyUsers window(m_sandbox.documentsFolder());
        bool wrote = false;
        QCOMPARE(window.join([&wrote] { wrote = true; }), writes);
        QCOMPARE(wrote, writes);
        for (int i = 0; i < leftFirst; ++i)
            before[size_t(i)]->leave([] {});
        int removed = 0;
        QCOMPARE(window.leave([&removed] { ++removed; }), removes);
        // Closing again (the window's ways of closing may meet) removes nothing more.
        QVERIFY(!window.leave([&removed] { ++removed; }));
        QCOMPARE(removed, removes ? 1 : 0);
    }

    // A window whose process ended lets go without leaving.
    void aGoneWindowHoldsNothing()
    {
        auto gone = std::make_unique<WorkCopyUsers>(m_sandbox.documentsFolder());
        gone->join([] {});
        gone.reset();
        WorkCopyUsers window(m_sandbox.documentsFolder());
        QVERIFY(window.join([] {}));
        QVERIFY(window.leave([] {}));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestWorkCopyUsers, QCoreApplication)
#include "tst_WorkCopyUsers.moc"
