// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/EngineLog.h"
#include "run/ProbeCommand.h"
#include "tests/e2e/engine/EngineHarness.h"
#include "tests/e2e/engine/ReasonCases.h"
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace EngineHarness;
using namespace EngineProtocol;

// Why a job failed, as the engine's log tells the window (whose Failed row shows it): each
// source is probed as the window probes an added file, and converted when that passes; the
// first failure's reason names its cause and the user's paths.
class TestEngineReasons : public QObject
{
    Q_OBJECT

public:
    explicit TestEngineReasons(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    QString media(const QString& name) const { return m_sandbox.root() + "/media/" + name; }
    QString logPath() const { return m_sandbox.documentsFolder() + QStringLiteral("kodex.log"); }

    // One engine run; its reason from the log, or nothing when it succeeded.
    std::optional<QString> runFor(const QByteArray& command, bool probe, const QString& output)
    {
        const qint64 mark = QFileInfo(logPath()).size();
        EngineRun run(m_sandbox);
        run.writeHandOff(command, probe);
        run.start();
        if (!run.waitForExit()) {
            QTest::qFail("the engine did not end", __FILE__, __LINE__);
            return QString();
        }
        const QList<int> done = run.values(ENGINE_DONE);
        if (done.size() != 1) {
            QTest::qFail("no end report", __FILE__, __LINE__);
            return QString();
        }
        if (probe ? done.first() > 0 : done.first() == 0)
            return std::nullopt;
        QFile log(logPath());
        if (!log.open(QIODevice::ReadOnly) || !log.seek(mark))
            return QString();
        return EngineLog::reasonIn(log.readAll(), output).value_or(QString());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(install(m_sandbox));
        QVERIFY(ReasonCases::makeMedia(m_sandbox.root() + "/media"));
    }

    void failedJobsSayWhy_data() { ReasonCases::addRows(); }
    void failedJobsSayWhy()
    {
        QFETCH(ReasonCases::Case, c);
        const ReasonCases::CaseFolder folder(c, m_sandbox.root());
        if (!folder.made())
            QSKIP(qPrintable(folder.why()));
        const QString source = media(c.source);
        const QString picture = probeBitmapPath(m_sandbox.programFolder(), 1);
        std::optional<QString> reason =
            runFor(probeCommand(workCopy(m_sandbox), source, picture), true, picture);
        QFile::remove(picture);
        if (!reason) {
            const QString output = folder.path() + (c.mp3 ? "/out.mp3" : "/out.mp4");
            const QByteArray options =
                c.mp3 ? QByteArray(" -vn -acodec libmp3lame -ab 128k -ac 2 ")
                      : QByteArray(" -vcodec mpeg4 -b 1024k -acodec libfaac -ab 128k -ac 2 ");
            reason = runFor(
                command(workCopy(m_sandbox), " -y -i " + quoted(source) + options + quoted(output)),
                false, output);
        }
        QVERIFY2(reason, "the job did not fail");
        qInfo("reason: %s", qPrintable(*reason));
        QVERIFY2(c.cause.match(*reason).hasMatch(), qPrintable(*reason));
        QVERIFY2(!ReasonCases::showsDescriptorName(*reason), qPrintable(*reason));
    }

    // A hand-off the engine refuses, here one past its size cap, still ends the window's run
    // as failed, and the log says why.
    void aRefusedHandOffStillReachesTheWindow()
    {
        const qint64 mark = QFileInfo(logPath()).size();
        EngineRun run(m_sandbox);
        run.writeHandOff(command(workCopy(m_sandbox), " -y -i \"a.flv\" \"/tmp/a.mp4\""), false);
        QFile handOff(m_sandbox.documentsFolder() + QStringLiteral("kodexx.ini"));
        QVERIFY(handOff.open(QIODevice::Append));
        const QByteArray line = "pad=" + QByteArray(1000, 'p') + "\r\n";
        for (qsizetype written = 0; written < kMaxEncodedCommand + 8192; written += line.size())
            handOff.write(line);
        handOff.close();
        run.start();
        QVERIFY(run.waitForExit());
        QCOMPARE(run.values(ENGINE_DONE), QList<int>{-1});
        QFile log(logPath());
        QVERIFY(log.open(QIODevice::ReadOnly) && log.seek(mark));
        const std::optional<QString> reason = EngineLog::reasonIn(log.readAll(), "/tmp/a.mp4");
        QVERIFY(reason);
        QVERIFY2(reason->contains(QLatin1String("too long")), qPrintable(*reason));
    }

    void cleanupTestCase()
    {
        // Nothing in the whole log names a descriptor where the user's path belongs.
        QFile log(logPath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (line.startsWith("result: "))
                QVERIFY2(!ReasonCases::showsDescriptorName(QString::fromUtf8(line)),
                         line.constData());
        }
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEngineReasons, QCoreApplication)
#include "tst_EngineReasons.moc"
