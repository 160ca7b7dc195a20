#include "app/SingleInstance.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

namespace
{

constexpr int kBoundMs = 20000;

} // namespace

// One window per user: a later start of the program brings the running window forward and
// ends, and a window that is gone leaves nothing that keeps the next one from starting.
class TestSingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit TestSingleInstance(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString program() const { return qEnvironmentVariable("REEL_BIN_DIR") + "/reelpress"; }
    QString endpoint() const { return m_sandbox.runtimeFolder() + "/reelpress/window"; }

private Q_SLOTS:
    void laterStartHandsOverAndEnds()
    {
        SingleInstance running;
        QCOMPARE(running.start(), SingleInstance::Start::First);
        QSignalSpy forward(&running, &SingleInstance::comeForwardRequested);
        QProcess later;
        later.start(program(), {});
        QVERIFY(later.waitForStarted(kBoundMs));
        // The running side answers from the event loop, which must keep running meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, kBoundMs);
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(forward.count(), 1);
    }

    // The first start runs the window; a later one is handed over to it; once the window's
    // process is gone, the next start runs its own.
    void firstStartRunsTheWindow()
    {
        QProcess first;
        first.start(program(), {});
        QVERIFY(first.waitForStarted(kBoundMs));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(endpoint()), kBoundMs);
        {
            SingleInstance later;
            QCOMPARE(later.start(), SingleInstance::Start::HandedOver);
        }
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        QVERIFY(first.waitForFinished(kBoundMs));

        SingleInstance next;
        QCOMPARE(next.start(), SingleInstance::Start::First);
    }

    // A lock whose holder never answers: the later start gives up within its bound.
    void holderThatNeverAnswers()
    {
        QLockFile held(m_sandbox.runtimeFolder() + "/reelpress/window.lock");
        QVERIFY(held.tryLock(0));
        SingleInstance later;
        QCOMPARE(later.start(200), SingleInstance::Start::NoAnswer);
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestSingleInstance, QCoreApplication)
#include "tst_SingleInstance.moc"
