#include "app/SingleInstance.h"
#include "contract/NativeName.h"
#include "tests/support/ByteArguments.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int kBoundMs = 20000;

} // namespace

// One window per user, with real programs: a later start of the program brings the running
// window forward and ends, and a window that is gone leaves nothing that keeps the next one
// from starting.
class TestOneWindowPerUser : public QObject
{
    Q_OBJECT
public:
    explicit TestOneWindowPerUser(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    static QString program() { return qEnvironmentVariable("REEL_BIN_DIR") + "/reelpress"; }
    QString endpoint() const { return m_sandbox.runtimeFolder() + "/reelpress/window"; }
    QString media() const { return m_sandbox.root() + "/media/"; }

    // Runs a later start of the program with these arguments to its end.
    static void runLater(QProcess& later, const QStringList& arguments)
    {
        later.start(program(), arguments);
        QVERIFY(later.waitForStarted(kBoundMs));
        // The running side answers from the event loop, which must keep running meanwhile.
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, kBoundMs);
        QCOMPARE(later.exitStatus(), QProcess::NormalExit);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(QDir().mkpath(media()));
        for (const QString& name : {QStringLiteral("a.flv"), QStringLiteral("line\nbreak.flv"),
                                    QStringLiteral("\u00e9t\u00e9 %41.flv")}) {
            QFile f(media() + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

    // The runtime folder is private again whatever a test opened.
    void cleanup()
    {
        for (const QString& folder : std::as_const(m_opened))
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        m_opened.clear();
    }

    void laterStartHandsOverAndEnds()
    {
        SingleInstance running;
        QCOMPARE(running.start(), SingleInstance::Start::First);
        QSignalSpy forward(&running, &SingleInstance::comeForwardRequested);
        QProcess later;
        runLater(later, {});
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(forward.count(), 1);
    }

    // Files named to a later start reach the running window as given, whatever their
    // names hold; a window that cannot take them now refuses them, and the later start says
    // so and ends with 1. Either way the window comes forward.
    void filesHandedToTheRunningWindow_data()
    {
        QTest::addColumn<bool>("hasTaker");
        QTest::addColumn<bool>("takes");
        QTest::newRow("taken") << true << true;
        QTest::newRow("refused while busy") << true << false;
        QTest::newRow("refused before the window is ready") << false << false;
    }

    void filesHandedToTheRunningWindow()
    {
        QFETCH(bool, hasTaker);
        QFETCH(bool, takes);

        SingleInstance running;
        QCOMPARE(running.start(), SingleInstance::Start::First);
        QList<QStringList> handed;
        if (hasTaker) {
            running.setFileTaker([&](const QStringList& files) {
                handed << files;
                return takes;
            });
        }
        QSignalSpy forward(&running, &SingleInstance::comeForwardRequested);
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(media()));
        QProcess later;
        runLater(later, {"a.flv", media() + "line\nbreak.flv", "\u00e9t\u00e9 %41.flv"});
        QVERIFY(QDir::setCurrent(previous));

        QCOMPARE(forward.count(), 1);
        const QStringList given{media() + "a.flv", media() + "line\nbreak.flv",
                                media() + "\u00e9t\u00e9 %41.flv"};
        if (hasTaker)
            QCOMPARE(handed, QList<QStringList>{given});
        if (takes) {
            QCOMPARE(later.exitCode(), 0);
            QCOMPARE(later.readAllStandardError(), QByteArray());
        } else {
            QCOMPARE(later.exitCode(), 1);
            const QByteArray said = later.readAllStandardError();
            QVERIFY2(said.startsWith("reelpress: the running window is checking or converting") &&
                         said.count('\n') == 1,
                     said.constData());
        }
    }

    // A name that is not UTF-8 (a Latin-1 archive's) is found by the later start and reaches
    // the running window as its very bytes.
    void aNameNotUtf8IsHandedOverAsItsBytes()
    {
        const QByteArray latin1 = QFile::encodeName(media()) + "caf\xe9.flv";
        QVERIFY(::close(::open(latin1.constData(), O_WRONLY | O_CREAT, 0600)) == 0);
        SingleInstance running;
        QCOMPARE(running.start(), SingleInstance::Start::First);
        QList<QStringList> handed;
        running.setFileTaker([&](const QStringList& files) {
            handed << files;
            return true;
        });
        QProcess later;
        startWithByteArguments(later, QFile::encodeName(program()), {latin1});
        QVERIFY(later.waitForStarted(kBoundMs));
        QTRY_COMPARE_WITH_TIMEOUT(later.state(), QProcess::NotRunning, kBoundMs);
        QCOMPARE(later.readAllStandardError(), QByteArray());
        QCOMPARE(later.exitCode(), 0);
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed[0].size(), 1);
        QCOMPARE(NativeName::toBytes(handed[0][0]), latin1);
    }

    // What is not a file is refused by the later start itself, before it reaches the window.
    void laterStartRefusesWhatIsNoFile()
    {
        SingleInstance running;
        QCOMPARE(running.start(), SingleInstance::Start::First);
        bool called = false;
        running.setFileTaker([&](const QStringList&) { return called = true; });
        QProcess later;
        runLater(later, {media() + "a.flv", media() + "missing.flv"});
        QCOMPARE(later.exitCode(), 1);
        QCOMPARE(later.readAllStandardError(),
                 "reelpress: no such file: " + QFile::encodeName(media()) + "missing.flv\n");
        QVERIFY(!called);
    }

    // Another user who can reach the socket (its folder and mode opened) is hung up on
    // unheard: no file goes in, the window does not come forward.
    void otherUserIsHungUpOn()
    {
        if (::geteuid() != 0)
            QSKIP("needs root, to connect as another user");
        SingleInstance running;
        QCOMPARE(running.start(), SingleInstance::Start::First);
        bool called = false;
        running.setFileTaker([&](const QStringList&) { return called = true; });
        QSignalSpy forward(&running, &SingleInstance::comeForwardRequested);
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ExeGroup | QFileDevice::ExeOther;
        m_opened = {m_sandbox.root(), m_sandbox.runtimeFolder(),
                    m_sandbox.runtimeFolder() + "/reelpress"};
        for (const QString& folder : std::as_const(m_opened))
            QVERIFY(QFile::setPermissions(folder, open));
        QVERIFY(QFile::setPermissions(endpoint(), QFileDevice::Permissions(0x7777)));

        const QByteArray name = QFile::encodeName(endpoint());
        int verdict[2];
        QCOMPARE(::pipe2(verdict, O_NONBLOCK), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            // Only calls that are safe after fork() from here on; the verdict is one byte.
            const auto tell = [&](char what) {
                [[maybe_unused]] const ssize_t told = ::write(verdict[1], &what, 1);
                ::_exit(0);
            };
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                tell('u');
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ::memcpy(address.sun_path, name.constData(), size_t(name.size()));
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                tell('c');
            const char request[] = "open /etc/hostname\nshow\n";
            [[maybe_unused]] const ssize_t sent = ::write(fd, request, sizeof request - 1);
            pollfd readable{fd, POLLIN, 0};
            if (::poll(&readable, 1, kBoundMs) != 1)
                tell('t');
            char answer[8];
            tell(::read(fd, answer, sizeof answer) > 0 ? 'a' : 'h');
        }
        ::close(verdict[1]);
        QVERIFY(child > 0);
        char said = 0;
        const auto heard = [&] { return said != 0 || ::read(verdict[0], &said, 1) == 1; };
        QTRY_VERIFY_WITH_TIMEOUT(heard(), kBoundMs);
        ::close(verdict[0]);
        ::waitpid(child, nullptr, 0);
        QCOMPARE(said, 'h'); // connected, and hung up on without an answer
        QVERIFY(!called);
        QCOMPARE(forward.count(), 0);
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

private:
    TestSandbox& m_sandbox;
    QStringList m_opened;
};

REEL_TEST_MAIN(TestOneWindowPerUser, QCoreApplication)
#include "tst_OneWindowPerUser.moc"
