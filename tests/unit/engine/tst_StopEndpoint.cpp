// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/RuntimeFolder.h"
#include "engine/LocalStream.h"
#include "engine/StopEndpoint.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Upper limit for each wait below, not a fixed delay: the waiting macros return as soon as their
// condition holds.
constexpr int kWaitMs = 5000;

// Reads the permission bits with lstat, so a symbolic link put at the path would be judged itself,
// not its target. A path that cannot be read gives 0, which matches neither 0700 nor 0600 and so
// fails the comparison.
unsigned modeOf(const QString& path)
{
    struct stat st {
    };
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 0777 : 0;
}

} // namespace

// The engine's stop endpoint, when a cleaner takes the runtime folder or the socket away
// under a running engine.
class TestStopEndpoint : public QObject
{
    Q_OBJECT
public:
    explicit TestStopEndpoint(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    // Made again, private as before, and a stop request there is heard.
    void madeAgainWhenTakenAway_data()
    {
        QTest::addColumn<bool>("wholeFolder");
        QTest::newRow("runtime folder removed") << true;
        QTest::newRow("socket removed") << false;
    }

    void madeAgainWhenTakenAway()
    {
        QFETCH(bool, wholeFolder);
        const QString folder = RuntimeFolder::path();
        const QString endpoint = folder + "/" + EngineProtocol::kStopEndpoint;
        StopEndpoint stop;
        QString error;
        QVERIFY2(stop.listen(folder, &error), qPrintable(error));
        // Attached before the removal, so a request signalled while the endpoint is being made
        // again would also count and break the exact count of 1 below.
        QSignalSpy requested(&stop, &StopEndpoint::stopRequested);
        if (wholeFolder)
            QVERIFY(QDir(folder).removeRecursively());
        else
            QVERIFY(QFile::remove(endpoint));
        // The wait runs the event loop, which the endpoint needs to notice the loss and listen
        // again.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(endpoint), kWaitMs);
        QCOMPARE(modeOf(folder), 0700u);
        QCOMPARE(modeOf(endpoint), 0600u);

        int problem = 0;
        const int window = LocalStream::connectTo(endpoint, kWaitMs, &problem);
        QVERIFY2(window >= 0, strerror(problem));
        const QByteArray request = EngineProtocol::formatMessage({EngineProtocol::ENGINE_STOP, 0});
        // The whole message has to go out in one write; a short write fails here rather than as a
        // timeout below.
        QCOMPARE(::write(window, request.constData(), size_t(request.size())),
                 ssize_t(request.size()));
        QTRY_COMPARE_WITH_TIMEOUT(requested.count(), 1, kWaitMs);
        ::close(window);
        stop.close();
        QVERIFY(!QFileInfo::exists(endpoint));
    }

    // Once the run is over, nothing is made again.
    void notMadeAgainAfterClose()
    {
        const QString folder = RuntimeFolder::path();
        StopEndpoint stop;
        QString error;
        QVERIFY2(stop.listen(folder, &error), qPrintable(error));
        stop.close();
        QVERIFY(QDir(folder).removeRecursively());
        // One pass of the event loop gives a reaction to the removal its chance to run; without it
        // the next check would prove little.
        QCoreApplication::processEvents();
        QVERIFY(!QFileInfo::exists(folder));
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestStopEndpoint, QCoreApplication)
#include "tst_StopEndpoint.moc"
