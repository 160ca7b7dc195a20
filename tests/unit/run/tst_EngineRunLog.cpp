// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/EngineLog.h"
#include "contract/NativeName.h"
#include "run/EngineRunLog.h"
#include "tests/support/TestSandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QtTest>

namespace
{

// Checks how the reason of a failed run is read out of the engine's log text and handed to a
// waiting caller. The first table reads hand-written entries, so the layout is fixed independently
// of the writer; the second writes entries with EngineLog and reads them back. The last test works
// on a real file in the sandbox, where the order matters: take the mark, ask for the reason, then
// let the new entry be written.
QByteArray entry(const QByteArray& ran, const QByteArray& result)
{
    // The line of two blanks belongs to the encoder's output and must not be taken for the empty
    // line that closes the entry.
    return "[2024-05-01T10:00:00] conversion\nran: " + ran + "\nresult: " + result +
           "\nencoder's last lines:\n  one\n  \n  two\n\n";
}

} // namespace

// Why a failed run failed, as the engine's run log tells it.
class TestEngineRunLog : public QObject
{
    Q_OBJECT
public:
    explicit TestEngineRunLog(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void reasonOfTheRun_data()
    {
        QTest::addColumn<QByteArray>("log");
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("reason"); // empty: none yet
        const QByteArray wrote("the output is not as long as the job (wrote 2.8 s)");
        QTest::newRow("plain output") << entry("/e/mp22.dll -i /in/a.flv /out/a.mp4", wrote)
                                      << "/out/a.mp4" << QString::fromUtf8(wrote);
        QTest::newRow("quoted output")
            << entry("/e/mp22.dll -i \"/in/a b.flv\" \"/out/a b.mp4\"", "the encoder crashed")
            << "/out/a b.mp4"
            << "the encoder crashed";
        QTest::newRow("another run's entry first")
            << entry("enc /out/other.mp4", "stopped on request") + entry("enc /out/a.mp4", wrote)
            << "/out/a.mp4" << QString::fromUtf8(wrote);
        // A run may write to ".a b.partial.mp4" beside the final "a b.mp4"; its entry still
        // answers for the final name.
        QTest::newRow("written under its claimed name")
            << entry("/e/mp22.dll -i \"/in/a b.flv\" \"/out/.a b.partial.mp4\"", wrote)
            << "/out/a b.mp4" << QString::fromUtf8(wrote);
        QTest::newRow("another output's claimed name")
            << entry("enc /out/.b.partial.mp4", wrote) << "/out/a.mp4"
            << "";
        QTest::newRow("an output that only ends the same")
            << entry("enc /out/xa.mp4", "no output was written") << "a.mp4"
            << "";
        // Such an entry has no ran line to compare, so its reason, the text after "not run: ", is
        // returned although the output is not named in it.
        QTest::newRow("a run that never started")
            << QByteArray("[2024-05-01T10:00:00] not run: the encoder /e/mp22.dll is missing\n\n")
            << "/out/a.mp4"
            << "the encoder /e/mp22.dll is missing";
        // Without its last newline the entry lacks the closing empty line, and nothing is returned
        // although the result line is already there.
        QTest::newRow("entry not complete yet")
            << entry("enc /out/a.mp4", wrote).chopped(1) << "/out/a.mp4"
            << "";
        QTest::newRow("empty") << QByteArray() << "/out/a.mp4"
                               << "";
    }
    void reasonOfTheRun()
    {
        QFETCH(QByteArray, log);
        QFETCH(QString, output);
        QFETCH(QString, reason);
        QCOMPARE(EngineLog::reasonIn(log, output).value_or(QString()), reason);
    }

    // What the engine writes is what the window reads back, whatever the output is named.
    void writerAndReaderAgree_data()
    {
        QTest::addColumn<QString>("output");
        QTest::newRow("plain") << "/out/a.mp4";
        QTest::newRow("blank") << "/out/a b.mp4";
        QTest::newRow("quote") << "/out/\"a\" -y.mp4";
        // Written raw, this name would add a second result line and close the entry early.
        QTest::newRow("line break") << "/out/a\nresult: forged\n\nb.mp4";
        // In a quoted argument this backslash stands right before the closing quote and must not
        // escape it.
        QTest::newRow("trailing backslash") << "/out/a b\\";
        QTest::newRow("not UTF-8") << NativeName::toText("/out/caf\xe9 \xff.mp4");
    }
    void writerAndReaderAgree()
    {
        QFETCH(QString, output);
        EngineLog::RunEntry run;
        run.when = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
        run.ran = QStringList{"/e/mp22.dll", "-i", "/in/a\nb.flv", output};
        run.adapted = QStringList{"-s 1\n2 -> 3"};
        run.result = "the encoder crashed";
        run.encoderLines = QList<QByteArray>{"one\r", "two"};
        const QByteArray entry = EngineLog::runEntry(run);
        // A line break written raw from the source, the output or the adapted option would raise
        // this count.
        QCOMPARE(entry.count('\n'), 8); // header, ran, adapted, result, heading, two lines, end
        // A log is text: a name's bytes that are no UTF-8 are shown escaped.
        QVERIFY(QUtf8StringView(entry).isValidUtf8());
        QVERIFY(entry.contains(NativeName::shown(run.ran.last()).toUtf8()) ||
                !NativeName::toBytes(output).contains('\xe9'));
        QCOMPARE(EngineLog::reasonIn(entry, output).value_or(QString()), run.result);
        // In the plain row this is the output's name less its last character, so a match by prefix
        // would fail here.
        QCOMPARE(EngineLog::reasonIn(entry, "/out/a.mp").value_or(QString()), QString());
        const QByteArray notRun =
            EngineLog::notRunEntry(run.when, "the source /in/a\nb is missing");
        QCOMPARE(notRun.count('\n'), 2);
        QCOMPARE(EngineLog::reasonIn(notRun, output).value_or(QString()),
                 QString("the source /in/a\\nb is missing"));
    }

    // A reason awaited is handed over once the engine has written its entry after the mark,
    // and only that entry counts.
    void reasonArrivesAfterTheMark()
    {
        const QString path = m_sandbox.documentsFolder() + "kodex.log";
        QFile log(path);
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(entry("enc /out/a.mp4", "an earlier run"));
        // Without the flush the earlier entry could still sit in the file's buffer when the mark
        // is taken, and would then land after it and count as new.
        log.flush();
        EngineRunLog runLog;
        const qint64 mark = runLog.mark(path);
        QStringList reasons;
        runLog.awaitReason(path, mark, "/out/a.mp4",
                           [&reasons](const QString& reason) { reasons << reason; });
        QVERIFY(reasons.isEmpty());
        log.write(entry("enc /out/a.mp4", "the encoder reported an error"));
        log.close();
        // The reason comes through the event loop, which this macro keeps running while it waits.
        QTRY_COMPARE_WITH_TIMEOUT(reasons, QStringList{"the encoder reported an error"}, 10000);

        runLog.awaitReason(path, runLog.mark(path), "/out/b.mp4",
                           [&reasons](const QString& reason) { reasons << reason; });
        runLog.forgetAwaited();
        // Append keeps what the log holds, so the entry lands after the mark; WriteOnly would
        // empty the file first.
        QVERIFY(log.open(QIODevice::Append));
        log.write(entry("enc /out/b.mp4", "no output was written"));
        log.close();
        QCoreApplication::processEvents();
        QCOMPARE(reasons.size(), 1);
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestEngineRunLog, QCoreApplication)
#include "tst_EngineRunLog.moc"
