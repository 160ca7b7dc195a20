// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/SingleInstance.h"
#include "app/WindowLock.h"
#include "contract/WorkFolders.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QtTest>

// One window per user, without a second program: a lock whose holder never answers.
class TestSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TestSingleInstance(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    // A lock whose holder does not answer: the later start gives up within its bound,
    // whether the holder names no endpoint yet, one nobody listens on, or listens and keeps
    // silent.
    void holderThatNeverAnswers_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("listens");
        QTest::newRow("no endpoint named") << QString() << false;
        QTest::newRow("an endpoint nobody listens on") << "reelpress-window-test-gone" << false;
        QTest::newRow("a silent listener") << "reelpress-window-test-silent" << true;
    }

    void holderThatNeverAnswers()
    {
        QFETCH(QString, endpoint);
        QFETCH(bool, listens);
        WindowLock held;
        QCOMPARE(held.take(WorkFolders::stateFolder()), WindowLock::Take::Taken);
        QLocalServer silent;
        silent.setSocketOptions(QLocalServer::AbstractNamespaceOption);
        if (listens)
            QVERIFY(silent.listen(endpoint));
        QVERIFY(held.publish(endpoint.toLatin1()));
        QElapsedTimer spent;
        spent.start();
        SingleInstance later;
        QCOMPARE(later.start({}, 200), SingleInstance::Start::NoAnswer);
        QVERIFY2(spent.elapsed() < 2000, QByteArray::number(spent.elapsed()));
    }

    // The check lives outside the runtime folder: with that folder gone, a running window
    // still keeps a later start from being the first (which gets no answer here, where no
    // event loop runs for the window), and a window gone lets the next start run.
    void runtimeFolderPlaysNoPart()
    {
        {
            SingleInstance first;
            QCOMPARE(first.start(), SingleInstance::Start::First);
            QVERIFY(QDir(m_sandbox.runtimeFolder()).removeRecursively());
            SingleInstance later;
            QCOMPARE(later.start({}, 200), SingleInstance::Start::NoAnswer);
        }
        SingleInstance next;
        QCOMPARE(next.start(), SingleInstance::Start::First);
        QVERIFY(!QFileInfo::exists(m_sandbox.runtimeFolder()));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestSingleInstance, QCoreApplication)
#include "tst_SingleInstance.moc"
