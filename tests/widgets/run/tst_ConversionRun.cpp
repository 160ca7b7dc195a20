// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/OutputClaim.h"
#include "contract/ProfileFile.h"
#include "resources/ControlIds.h"
#include "run/EngineLink.h"
#include "tests/support/BatchRows.h"
#include "tests/widgets/run/RunWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeView>
#include <QtTest>

#include <csignal>

namespace
{

constexpr int kWaitMs = 20000;

QStringList connectAndEnd(int endValue)
{
    return {"connect", QStringLiteral("send:7003:%1").arg(endValue)};
}

QStringList probeReply(int duration)
{
    return {"connect", "bitmap:4x3", QStringLiteral("send:7003:%1").arg(duration)};
}

// Keeps the process id of each engine the window starts in *engine.
void recordEngineProcess(RunWindow& w, qint64* engine)
{
    const auto startEngine = w.shell.onStart;
    w.shell.onStart = [startEngine, engine](const QString& program, qint64* processId) {
        const bool started = startEngine(program, processId);
        *engine = *processId;
        return started;
    };
}

// "C=" part of a line of the engine log: the decoded command of that launch.
QString loggedCommand(const QString& line)
{
    return line.mid(line.indexOf(" C=") + 3);
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestConversionRun : public QObject
{
    Q_OBJECT
public:
    explicit TestConversionRun(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    // Three added files are probed one by one in the order added, each into the next
    // numbered bitmap of the program folder, listed with their length, and the controls
    // come back after the last; a later addition goes on counting.
    void probeChainListsFilesInOrder()
    {
        RunWindow w(m_sandbox, "probe-chain");
        w.scripts = {probeReply(3725), probeReply(5), probeReply(1), probeReply(2)};
        // Work already queued is done before the first engine starts.
        bool queuedWorkDone = false;
        QList<bool> doneAtLaunch;
        const auto startEngine = w.shell.onStart;
        w.shell.onStart = [&](const QString& program, qint64* processId) {
            doneAtLaunch << queuedWorkDone;
            return startEngine(program, processId);
        };
        QMetaObject::invokeMethod(
            &w.dlg, [&] { queuedWorkDone = true; }, Qt::QueuedConnection);
        w.addFiles({"/v/a.flv", "/v/b b.flv", "/v/c.flv"});
        QTRY_COMPARE_WITH_TIMEOUT(doneAtLaunch.size(), 1, kWaitMs);
        QCOMPARE(doneAtLaunch, QList<bool>{true});
        QVERIFY(!w.enabled(ControlId::kConvert));
        QTRY_COMPARE_WITH_TIMEOUT(BatchRows::rowCount(w.files()), 3, kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(w.enabled(ControlId::kConvert), kWaitMs);
        QVERIFY(w.enabled(ControlId::kAdd));

        const QStringList first = BatchRows::rowCells(w.files(), 0);
        QCOMPARE(first.at(0), QStringLiteral("/v/a.flv"));
        QCOMPARE(first.at(1), QStringLiteral("01:02:05"));
        QCOMPARE(first.at(2), QStringLiteral("00:00:00"));
        QCOMPARE(first.at(3), QStringLiteral("01:02:05"));
        QCOMPARE(first.at(4), QStringLiteral("Ready"));
        const QStringList data = BatchRows::rowCells(w.data(), 0);
        QCOMPARE(data.at(1), QStringLiteral("3725"));
        QCOMPARE(data.at(2), QStringLiteral("0"));
        QCOMPARE(data.at(3), QStringLiteral("3725"));
        QCOMPARE(BatchRows::cell(w.files(), 1, 0), QStringLiteral("/v/b b.flv"));
        QCOMPARE(BatchRows::cell(w.files(), 2, 1), QStringLiteral("00:00:01"));

        const QString program = m_sandbox.programFolder();
        const QStringList sources{"/v/a.flv", "/v/b b.flv", "/v/c.flv"};
        QStringList log = w.engineLog();
        QCOMPARE(log.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QString bitmap = program + QString::number(i + 1) + ".bmp";
            QVERIFY(log[i].startsWith(
                QStringLiteral("M=1 W=%1 output=0 ").arg(w.dlg.run().engineLink().windowNumber())));
            QCOMPARE(loggedCommand(log[i]),
                     QStringLiteral("\"%1mp22.dll\" -i \"%2\" \t-y -f image2 -t 0.001 \"%3\"")
                         .arg(m_sandbox.documentsFolder(), sources[i], bitmap));
            QVERIFY(!QFile::exists(bitmap));
        }
        QVERIFY(w.shell.boxes.isEmpty());

        w.addFiles({"/v/d.flv"});
        QTRY_COMPARE_WITH_TIMEOUT(BatchRows::rowCount(w.files()), 4, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(w.engineLog().size(), 4, kWaitMs);
        QVERIFY(w.engineLog()[3].endsWith(program + "4.bmp\""));
        QCOMPARE(w.dlg.run().batch().m_nProbeCount, 4);

        // The hand-off keys are written anew for every launch.
        const QString handOff = w.dlg.run().workFolder() + "kodexx.ini";
        QCOMPARE(ProfileFile::readText(handOff, "Command", "M", {}), QStringLiteral("1"));
        w.scripts = {connectAndEnd(0), connectAndEnd(0), connectAndEnd(0), connectAndEnd(0)};
        w.click(ControlId::kConvert);
        QCOMPARE(ProfileFile::readText(handOff, "Command", "M", {}), QStringLiteral("0"));
        QCOMPARE(ProfileFile::readText(handOff, "Command", "W", {}),
                 QString::number(w.dlg.run().engineLink().windowNumber()));
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
    }

    // A file whose probe fails is dropped with its message and the next is probed; after a
    // last failure the controls come back all the same.
    void probeFailureDropsTheFile_data()
    {
        QTest::addColumn<QStringList>("failingReply");
        QTest::addColumn<int>("connectTimeoutMs");
        QTest::newRow("zero duration") << probeReply(0) << 0;
        QTest::newRow("negative duration") << probeReply(-1) << 0;
        QTest::newRow("no bitmap") << connectAndEnd(5) << 0;
        QTest::newRow("not a bitmap") << QStringList{"connect", "garbage", "send:7003:5"} << 0;
        QTest::newRow("closed without end report") << QStringList{"connect"} << 0;
        QTest::newRow("never connects") << QStringList{} << 300;
    }
    void probeFailureDropsTheFile()
    {
        QFETCH(QStringList, failingReply);
        QFETCH(int, connectTimeoutMs);
        RunWindow w(m_sandbox, QStringLiteral("probe-failure-%1").arg(QTest::currentDataTag()));
        if (connectTimeoutMs > 0) {
            // Only the failing files' engines are left to time out; the good one connects.
            w.dlg.run().engineLink().setConnectTimeout(connectTimeoutMs);
            w.scripts = {failingReply};
            w.addFiles({"/v/bad.flv"});
        } else {
            w.scripts = {failingReply, probeReply(7), failingReply};
            w.addFiles({"/v/bad.flv", "/v/good.flv", "/v/bad2.flv"});
        }
        QTRY_VERIFY_WITH_TIMEOUT(w.enabled(ControlId::kConvert), kWaitMs);
        QCOMPARE(BatchRows::rowCount(w.files()), BatchRows::rowCount(w.data()));
        QStringList texts;
        for (const ScriptedShell::Box& box : w.shell.boxes) {
            QCOMPARE(box.caption, QStringLiteral("Warning"));
            QCOMPARE(box.icon, QMessageBox::Information);
            texts << box.text;
        }
        if (connectTimeoutMs > 0) {
            QCOMPARE(texts, QStringList{"Failed to load: /v/bad.flv"});
            QCOMPARE(BatchRows::rowCount(w.files()), 0);
        } else {
            QCOMPARE(texts,
                     (QStringList{"Failed to load: /v/bad.flv", "Failed to load: /v/bad2.flv"}));
            QCOMPARE(BatchRows::rowCount(w.files()), 1);
            QCOMPARE(BatchRows::cell(w.data(), 0, 0), QStringLiteral("/v/good.flv"));
        }
        QVERIFY(w.enabled(ControlId::kAdd));
    }

    // Percentages, the bar and the time text follow the reports: 0% keeps the time text,
    // a report past the job's end reads 100%, the remaining time never goes below zero, and
    // the window's own stop code is no report.
    void progressFollowsTheReports()
    {
        RunWindow w(m_sandbox, "progress");
        const QString gates = m_sandbox.root() + "/progress-gate-";
        w.listRow("/v/a.flv", 50, 0, 50);
        w.listRow("/v/b.flv", 50, 0, 50);
        w.listRow("/v/c.flv", 500, 0, 500);
        w.scripts = {{"connect", "send:7002:0", "gate:" + gates + "0", "send:7003:0"},
                     connectAndEnd(0),
                     {"connect", "send:7002:50", "gate:" + gates + "1", "send:7002:600",
                      "gate:" + gates + "2", "send:7001:0", "send:7002:70", "gate:" + gates + "3",
                      "send:7003:0"}};
        w.dlg.control<QLabel>(ControlId::kTime)->setText("before");
        w.shell.ticks = 1000;
        w.click(ControlId::kConvert);
        QCOMPARE(w.dlg.control<QProgressBar>(ControlId::kProgress)->maximum(), 600);
        QTRY_COMPARE_WITH_TIMEOUT(w.status(0), QStringLiteral("0%"), kWaitMs);
        QCOMPARE(w.dlg.control<QLabel>(ControlId::kTime)->text(), QStringLiteral("before"));
        QCOMPARE(w.dlg.control<QProgressBar>(ControlId::kProgress)->value(), 0);

        w.shell.ticks = 31000;
        writeFile(gates + "0", {});
        QTRY_COMPARE_WITH_TIMEOUT(w.status(2), QStringLiteral("10%"), kWaitMs);
        QCOMPARE(w.dlg.control<QProgressBar>(ControlId::kProgress)->value(), 150);
        QCOMPARE(w.dlg.control<QLabel>(ControlId::kTime)->text(),
                 QStringLiteral("00:00:30 elapsed   00:01:30 remaining"));
        QCOMPARE(w.statuses(), (QStringList{"Done", "Done", "10%"}));

        writeFile(gates + "1", {});
        QTRY_COMPARE_WITH_TIMEOUT(w.status(2), QStringLiteral("100%"), kWaitMs);
        QCOMPARE(w.dlg.control<QProgressBar>(ControlId::kProgress)->value(), 600);
        QCOMPARE(w.dlg.control<QLabel>(ControlId::kTime)->text(),
                 QStringLiteral("00:00:30 elapsed   00:00:00 remaining"));

        writeFile(gates + "2", {});
        QTRY_COMPARE_WITH_TIMEOUT(w.status(2), QStringLiteral("14%"), kWaitMs);
        QCOMPARE(w.dlg.run().batch().m_nCurrentJob, 2);
        QVERIFY(w.dlg.run().batch().m_bConverting);

        writeFile(gates + "3", {});
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        // A report while no batch runs changes nothing.
        const int position = w.dlg.run().batch().m_nJobPosition;
        Q_EMIT w.dlg.run().engineLink().message({EngineProtocol::ENGINE_PROGRESS, 25});
        QCOMPARE(w.dlg.run().batch().m_nJobPosition, position);
        QCOMPARE(w.statuses(), (QStringList{"Done", "Done", "Done"}));
    }

    // The batch runs row after row; after the last the question is asked once, Yes opens the
    // output folder, and the window is back to Idle either way. An old output stays while
    // its engine runs: the engine replaces it once the new one is whole.
    void batchCompletes_data()
    {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("Yes") << QMessageBox::Yes;
        QTest::newRow("No") << QMessageBox::No;
    }
    void batchCompletes()
    {
        QFETCH(QMessageBox::StandardButton, answer);
        RunWindow w(m_sandbox, QStringLiteral("batch-%1").arg(QTest::currentDataTag()));
        const QString out = w.outputFolder() + "/";
        writeFile(out + "a.mp4", "earlier batch");
        w.listRow("/v/a.flv", 65, 30, 95);
        w.listRow("/v/b.flv", 10, 0, 10);
        w.scripts = {{"connect", "send:7002:1", "send:7003:0"}, connectAndEnd(0)};
        w.shell.boxAnswers = {answer};
        w.click(ControlId::kConvert);
        QCOMPARE(w.buttonText(), QStringLiteral("&Stop"));
        QCOMPARE(w.dlg.run().batch().m_nJobDuration, 65);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);

        QCOMPARE(w.shell.boxes.size(), 1);
        const ScriptedShell::Box box = w.shell.boxes.first();
        QCOMPARE(box.caption, QStringLiteral("Conversion Completed"));
        QCOMPARE(box.icon, QMessageBox::Question);
        QCOMPARE(box.buttons, QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.text, "All files have been converted and saved to:\r\n\r\n" + out +
                               "\r\n\r\nOpen the folder now?");
        QCOMPARE(w.shell.openedUrls, answer == QMessageBox::Yes
                                         ? QList<QUrl>{QUrl::fromLocalFile(out)}
                                         : QList<QUrl>{});
        QCOMPARE(w.statuses(), (QStringList{"Done", "Done"}));
        QCOMPARE(w.buttonText(), QStringLiteral("&Start"));
        QCOMPARE(w.dlg.control<QProgressBar>(ControlId::kProgress)->value(), 0);
        QCOMPARE(w.dlg.control<QLabel>(ControlId::kTime)->text(), QStringLiteral("00:00:00"));
        QVERIFY(w.enabled(ControlId::kAdd));

        const QStringList log = w.engineLog();
        QCOMPARE(log.size(), 2);
        QVERIFY(log[0].startsWith("M=0 ") && log[1].startsWith("M=0 "));
        QVERIFY(log[0].contains(" output=1 "));
        QVERIFY(loggedCommand(log[0]).endsWith("\"" + out + "a.mp4\""));
        QVERIFY(loggedCommand(log[1]).endsWith("\"" + out + "b.mp4\""));
    }

    // Two rows never share an output, and no output ever names a source of the batch; a
    // file from an earlier batch is replaced.
    void outputsNeverOverwriteTheBatch()
    {
        RunWindow w(m_sandbox, "naming");
        const QString out = w.outputFolder() + "/";
        writeFile(out + "clip.mp4", "earlier batch");
        writeFile(out + "own.mp4", "a source");
        w.listRow("/v/clip.flv", 10, 0, 10);
        w.listRow("/v/clip.flv", 10, 0, 10);
        w.listRow("/w/clip.flv", 10, 0, 10);
        w.listRow(out + "own.mp4", 10, 0, 10);
        w.scripts = {connectAndEnd(0), connectAndEnd(0), connectAndEnd(0), connectAndEnd(0)};
        w.click(ControlId::kConvert);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        const QStringList log = w.engineLog();
        QCOMPARE(log.size(), 4);
        const QStringList outputs{"clip.mp4", "clip (2).mp4", "clip (3).mp4", "own (2).mp4"};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(loggedCommand(log[i]).endsWith("\"" + out + outputs[i] + "\""),
                     qPrintable(log[i]));
        QVERIFY(log[0].contains(" output=1 "));
        QFile source(out + "own.mp4");
        QVERIFY(source.open(QIODevice::ReadOnly));
        QCOMPARE(source.readAll(), QByteArray("a source"));
    }

    // An engine that put the output under another name (its own took another file while it
    // was made) says which: the row's Status tells it, and the next row's name goes around it.
    void anOutputPutUnderAnotherNameIsShownAndKept()
    {
        RunWindow w(m_sandbox, "placed");
        const QString out = w.outputFolder() + "/";
        w.listRow("/v/clip.flv", 10, 0, 10);
        w.listRow("/w/clip.flv", 10, 0, 10);
        w.scripts = {{"connect", "send:7004:2", "send:7003:0"}, connectAndEnd(0)};
        w.click(ControlId::kConvert);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        QCOMPARE(w.statuses(), (QStringList{"Done", "Done"}));
        QCOMPARE(BatchRows::cell(w.files(), 0, 4, Qt::ToolTipRole),
                 "saved as " + out +
                     "clip (2).mp4: its own name took another file while it was "
                     "made");
        const QStringList log = w.engineLog();
        QCOMPARE(log.size(), 2);
        QVERIFY2(loggedCommand(log[1]).endsWith("\"" + out + "clip (3).mp4\""), qPrintable(log[1]));
    }

    // Stop ends the running file through the engine's stop endpoint: only that row reads
    // "Stopped", and the next start begins again at row 0.
    void stopEndsTheCurrentRowOnly()
    {
        RunWindow w(m_sandbox, "stop");
        w.listRow("/v/a.flv", 10, 0, 10);
        w.listRow("/v/b.flv", 10, 0, 10);
        w.listRow("/v/c.flv", 10, 0, 10);
        const QString gate = m_sandbox.root() + "/stop-gate";
        w.scripts = {connectAndEnd(0), {"connect", "send:7002:4", "gate:" + gate, "stop"}};
        w.click(ControlId::kConvert);
        QTRY_COMPARE_WITH_TIMEOUT(w.status(1), QStringLiteral("40%"), kWaitMs);
        // Stop asks the engine and returns at once; the row is stopped once the engine said so.
        w.click(ControlId::kConvert);
        QVERIFY(w.dlg.run().batch().m_bConverting);
        QCOMPARE(w.status(1), QStringLiteral("40%"));
        w.click(ControlId::kConvert); // a second press while it waits changes nothing
        writeFile(gate, {});
        QTRY_COMPARE_WITH_TIMEOUT(w.statuses(), (QStringList{"Done", "Stopped", "Ready"}), kWaitMs);
        QVERIFY(!w.dlg.run().batch().m_bConverting);
        QCOMPARE(w.buttonText(), QStringLiteral("&Start"));
        QCOMPARE(w.dlg.control<QProgressBar>(ControlId::kProgress)->value(), 0);
        QCOMPARE(w.dlg.control<QLabel>(ControlId::kTime)->text(), QStringLiteral("00:00:00"));
        QVERIFY(w.enabled(ControlId::kAdd));
        QTRY_COMPARE_WITH_TIMEOUT(w.engineLog().size(), 3, kWaitMs);
        QCOMPARE(w.engineLog().last(), QStringLiteral("stopped"));

        w.scripts = {{"connect", "send:7002:5", "stop"}};
        w.click(ControlId::kConvert);
        QTRY_COMPARE_WITH_TIMEOUT(w.status(0), QStringLiteral("50%"), kWaitMs);
        QVERIFY(loggedCommand(w.engineLog().at(3)).contains("\"/v/a.flv\""));
        w.click(ControlId::kConvert);
        QTRY_COMPARE_WITH_TIMEOUT(w.statuses(), (QStringList{"Stopped", "Stopped", "Ready"}),
                                  kWaitMs);
        QVERIFY(w.shell.boxes.isEmpty());
    }

    // The checks of a start, each in its place: the first that fails shows its message
    // and nothing starts.
    void convertChecksInOrder_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("folder"); // "<out>": the test's output folder
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QString>("message"); // empty: the batch starts
        QTest::addColumn<QMessageBox::Icon>("icon");
        const QString noFile("No video file added!");
        const QString noFolder("The output directory does not exists!");
        const QString small("The width and height should not be less than 20.");
        const QString large("The width and height should be less than 2000.");
        const QString odd("The width and height should be multiples of 2.");
        const auto info = QMessageBox::Information;
        const auto warning = QMessageBox::Warning;
        QTest::newRow("empty list first") << 0 << ""
                                          << "1"
                                          << "1" << noFile << info;
        QTest::newRow("empty folder text") << 3 << ""
                                           << "1"
                                           << "1" << noFolder << info;
        QTest::newRow("lone separator") << 3 << "/"
                                        << "320"
                                        << "240" << noFolder << info;
        QTest::newRow("missing folder") << 3 << "<out>/missing"
                                        << "320"
                                        << "240" << noFolder << info;
        QTest::newRow("a file") << 3 << "<out>/file"
                                << "320"
                                << "240" << noFolder << info;
        QTest::newRow("width 19") << 3 << "<out>"
                                  << "19"
                                  << "240" << small << warning;
        QTest::newRow("height not a number") << 3 << "<out>"
                                             << "20"
                                             << "abc" << small << warning;
        QTest::newRow("2000") << 3 << "<out>"
                              << "2000"
                              << "240" << large << warning;
        QTest::newRow("2001 is first too large") << 3 << "<out>"
                                                 << "320"
                                                 << "2001" << large << warning;
        QTest::newRow("odd") << 3 << "<out>"
                             << "21"
                             << "240" << odd << warning;
        QTest::newRow("20 x 20") << 3 << "<out>"
                                 << "20"
                                 << "20"
                                 << "" << info;
        QTest::newRow("1998 x 1998") << 3 << "<out>/"
                                     << "1998"
                                     << "1998"
                                     << "" << info;
    }
    void convertChecksInOrder()
    {
        QFETCH(int, rows);
        QFETCH(QString, folder);
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QString, message);
        QFETCH(QMessageBox::Icon, icon);
        RunWindow w(m_sandbox, QStringLiteral("checks-%1").arg(QTest::currentDataTag()));
        writeFile(w.outputFolder() + "/file", {});
        const int starts[] = {30, 0, 5};
        const int ends[] = {95, 120, 20};
        for (int row = 0; row < rows; ++row)
            w.listRow(QStringLiteral("/v/%1.flv").arg(row), 200, starts[row], ends[row]);
        folder.replace("<out>", w.outputFolder());
        w.dlg.control<QLineEdit>(ControlId::kOutputFolder)->setText(folder);
        w.dlg.control<QLineEdit>(ControlId::kWidth)->setText(width);
        w.dlg.control<QLineEdit>(ControlId::kHeight)->setText(height);
        w.scripts = {{"connect", "stop"}};
        const QString label = w.buttonText();
        w.click(ControlId::kConvert);

        if (!message.isEmpty()) {
            QCOMPARE(w.shell.boxes.size(), 1);
            QCOMPARE(w.shell.boxes[0].text, message);
            QCOMPARE(w.shell.boxes[0].caption, QStringLiteral("Warning"));
            QCOMPARE(w.shell.boxes[0].icon, icon);
            QVERIFY(w.shell.startedPrograms.isEmpty());
            QVERIFY(!w.dlg.run().batch().m_bConverting);
            QCOMPARE(w.buttonText(), label);
            QVERIFY(w.enabled(ControlId::kAdd));
            return;
        }
        QVERIFY(w.shell.boxes.isEmpty());
        QCOMPARE(w.shell.startedPrograms, QStringList{m_sandbox.programFolder() + "kodex"});
        QCOMPARE(w.dlg.run().outputFolder(), w.outputFolder() + "/");
        QCOMPARE(w.dlg.control<QProgressBar>(ControlId::kProgress)->maximum(), 200);
        QCOMPARE(w.dlg.run().batch().m_nJobDuration, 65);
        QCOMPARE(w.buttonText(), QStringLiteral("&Stop"));
        QVERIFY(w.enabled(ControlId::kConvert));
        QVERIFY(!w.enabled(ControlId::kAdd));
        QTRY_COMPARE_WITH_TIMEOUT(w.engineLog().size(), 1, kWaitMs);
        w.click(ControlId::kConvert);
        QTRY_COMPARE_WITH_TIMEOUT(w.status(0), QStringLiteral("Stopped"), kWaitMs);
    }

    void browseOutputFillsTheEdit_data()
    {
        QTest::addColumn<QString>("picked"); // empty: cancelled
        QTest::addColumn<QString>("shown");
        QTest::newRow("cancelled") << ""
                                   << "unchanged";
        QTest::newRow("folder") << "/data/Videos"
                                << "/data/Videos/";
        QTest::newRow("root") << "/"
                              << "/";
    }
    void browseOutputFillsTheEdit()
    {
        QFETCH(QString, picked);
        QFETCH(QString, shown);
        RunWindow w(m_sandbox, "browse");
        w.dlg.control<QLineEdit>(ControlId::kOutputFolder)->setText("unchanged");
        const QString outputDir = w.dlg.run().outputFolder();
        w.shell.folderChoices = {picked};
        w.click(ControlId::kBrowseOutput);
        QCOMPARE(w.shell.folderTitles, QStringList{"Choose Folder:"});
        QCOMPARE(w.dlg.control<QLineEdit>(ControlId::kOutputFolder)->text(), shown);
        QCOMPARE(w.dlg.run().outputFolder(), outputDir);
    }

    // A conversion whose engine fails, goes away or never connects reads "Failed", the batch
    // goes on, and the completion says how many failed.
    void failedConversionGoesOn_data()
    {
        QTest::addColumn<QStringList>("failingScript");
        QTest::addColumn<int>("connectTimeoutMs");
        QTest::newRow("negative end value") << connectAndEnd(-1) << 0;
        QTest::newRow("closed without end report") << QStringList{"connect", "send:7002:3"} << 0;
        QTest::newRow("never connects") << QStringList{} << 300;
    }
    void failedConversionGoesOn()
    {
        QFETCH(QStringList, failingScript);
        QFETCH(int, connectTimeoutMs);
        RunWindow w(m_sandbox, QStringLiteral("failing-%1").arg(QTest::currentDataTag()));
        if (connectTimeoutMs > 0) {
            w.dlg.run().engineLink().setConnectTimeout(connectTimeoutMs);
            // The next row's engine gets the usual time again.
            QObject::connect(&w.dlg.run().engineLink(), &EngineLink::runFailed,
                             &w.dlg.run().engineLink(), [&] {
                                 w.dlg.run().engineLink().setConnectTimeout(
                                     EngineLink::kDefaultConnectTimeoutMs);
                             });
        }
        w.listRow("/v/a.flv", 10, 0, 10);
        w.listRow("/v/b.flv", 10, 0, 10);
        w.scripts = {failingScript, connectAndEnd(0)};
        w.click(ControlId::kConvert);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        QCOMPARE(w.statuses(), (QStringList{"Failed", "Done"}));
        QCOMPARE(w.shell.boxes.size(), 1);
        QCOMPARE(w.shell.boxes[0].text,
                 "1 of 2 files failed to convert. The others have been saved to:\r\n\r\n" +
                     w.outputFolder() + "/\r\n\r\nOpen the folder now?");
        QCOMPARE(w.buttonText(), QStringLiteral("&Start"));
    }

    // Without its engine program the window says so once, for a batch as for a probe chain,
    // and nothing waits.
    void missingEngineIsReportedOnce()
    {
        RunWindow w(m_sandbox, "missing");
        w.shell.onStart = nullptr; // the real start of the missing program
        const QString engine = m_sandbox.programFolder() + "kodex";
        QVERIFY(!QFile::exists(engine));
        const QString missing = "The engine program is missing:\r\n\r\n" + engine;

        w.listRow("/v/a.flv", 10, 0, 10);
        w.listRow("/v/b.flv", 10, 0, 10);
        w.click(ControlId::kConvert);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        QCOMPARE(w.statuses(), (QStringList{"Failed", "Failed"}));
        QCOMPARE(w.shell.boxes.size(), 2);
        QCOMPARE(w.shell.boxes[0].text, missing);
        QCOMPARE(w.shell.boxes[1].text, QStringLiteral("No file has been converted."));
        QCOMPARE(BatchRows::cell(w.files(), 0, 4, Qt::ToolTipRole),
                 "The engine program is missing: " + engine);

        w.shell.boxes.clear();
        w.addFiles({"/v/c.flv", "/v/d.flv"});
        QTRY_VERIFY_WITH_TIMEOUT(w.enabled(ControlId::kConvert), kWaitMs);
        QCOMPARE(BatchRows::rowCount(w.data()), 2);
        QCOMPARE(w.shell.boxes.size(), 1);
        QCOMPARE(w.shell.boxes[0].text, missing);
        QCOMPARE(w.shell.boxes[0].caption, QStringLiteral("Warning"));
    }

    // Nothing converted: the window says so, with an OK button only and no folder to open.
    void nothingConvertedSaysSoPlainly()
    {
        RunWindow w(m_sandbox, "none-converted");
        w.listRow("/v/a.flv", 10, 0, 10);
        w.listRow("/v/b.flv", 10, 0, 10);
        w.scripts = {connectAndEnd(-1), connectAndEnd(-1)};
        w.shell.boxAnswers = {QMessageBox::Yes};
        w.click(ControlId::kConvert);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        QCOMPARE(w.statuses(), (QStringList{"Failed", "Failed"}));
        QCOMPARE(w.shell.boxes.size(), 1);
        QCOMPARE(w.shell.boxes[0].text, QStringLiteral("No file has been converted."));
        QCOMPARE(w.shell.boxes[0].caption, QStringLiteral("Conversion Completed"));
        QCOMPARE(w.shell.boxes[0].icon, QMessageBox::Warning);
        QCOMPARE(w.shell.boxes[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QVERIFY(w.shell.openedUrls.isEmpty());
        QCOMPARE(w.buttonText(), QStringLiteral("&Start"));
        QVERIFY(w.enabled(ControlId::kAdd));
    }

    // A job that fails leaves nothing of what it wrote, and its cell tells why: the engine's
    // own line from its log, or what the window saw of an engine that went away.
    void failedJobLeavesNoOutputAndSaysWhy_data()
    {
        QTest::addColumn<QStringList>("failingScript");
        QTest::addColumn<int>("connectTimeoutMs");
        QTest::addColumn<QString>("reason");
        const QString engineLine("the output is not as long as the job (wrote 2.8 s, 401 bytes; "
                                 "expected 12 s)");
        QTest::newRow("reported, logged after the report")
            << QStringList{"connect", "claimed:partial", "send:7003:-1", "runlog:" + engineLine}
            << 0 << engineLine;
        QTest::newRow("reported, logged before the report")
            << QStringList{"connect", "claimed:partial", "runlog:" + engineLine, "send:7003:-1"}
            << 0 << engineLine;
        QTest::newRow("engine went away")
            << QStringList{"connect", "claimed:partial"} << 0
            << "the engine ended without reporting the end of the run";
        QTest::newRow("engine never answered")
            << QStringList{"claimed:partial"} << 300 << "the engine did not answer";
    }
    void failedJobLeavesNoOutputAndSaysWhy()
    {
        QFETCH(QStringList, failingScript);
        QFETCH(int, connectTimeoutMs);
        QFETCH(QString, reason);
        RunWindow w(m_sandbox, QStringLiteral("failed-output-%1").arg(QTest::currentDataTag()));
        if (connectTimeoutMs > 0) {
            w.dlg.run().engineLink().setConnectTimeout(connectTimeoutMs);
            QObject::connect(&w.dlg.run().engineLink(), &EngineLink::runFailed,
                             &w.dlg.run().engineLink(), [&] {
                                 w.dlg.run().engineLink().setConnectTimeout(
                                     EngineLink::kDefaultConnectTimeoutMs);
                             });
        }
        // An entry of an earlier run of the same output is no reason for this one.
        QFile log(w.dlg.run().workFolder() + "kodex.log");
        QVERIFY(log.open(QIODevice::Append));
        log.write("[2024-01-01T00:00:00] conversion\nran: enc " + w.outputFolder().toUtf8() +
                  "/a.mp4\nresult: an earlier run\n\n");
        log.close();
        const QString out = w.outputFolder() + "/";
        w.listRow("/v/a.flv", 10, 0, 10);
        w.listRow("/v/b.flv", 10, 0, 10);
        w.scripts = {failingScript, {"connect", "output:whole", "send:7003:0"}};
        w.click(ControlId::kConvert);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        QCOMPARE(w.statuses(), (QStringList{"Failed", "Done"}));
        QVERIFY(!QFile::exists(out + "a.mp4"));
        QVERIFY(!QFile::exists(OutputClaim::temporaryPathOf(out + "a.mp4")));
        QVERIFY(QFile::exists(out + "b.mp4"));
        QTRY_COMPARE_WITH_TIMEOUT(BatchRows::cell(w.files(), 0, 4, Qt::ToolTipRole), reason,
                                  kWaitMs);
        QVERIFY(BatchRows::cell(w.files(), 1, 4, Qt::ToolTipRole).isEmpty());

        // The next batch starts the row afresh.
        w.scripts = {{"connect", "send:7002:5", "send:7003:0"}, connectAndEnd(0)};
        w.click(ControlId::kConvert);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        QCOMPARE(w.statuses(), (QStringList{"Done", "Done"}));
        QVERIFY(BatchRows::cell(w.files(), 0, 4, Qt::ToolTipRole).isEmpty());
    }

    // An engine that was started but never connected is ended when the connect bound
    // passes: it cannot write its output after the window has failed the row and cleared it.
    void anEngineThatNeverAnswersIsEnded()
    {
        RunWindow w(m_sandbox, "never-answers");
        const QString gate = m_sandbox.root() + "/never-answers-gate";
        qint64 engine = 0;
        recordEngineProcess(w, &engine);
        w.dlg.run().engineLink().setConnectTimeout(300);
        w.listRow("/v/a.flv", 10, 0, 10);
        w.scripts = {{"gate:" + gate, "output:late"}};
        w.click(ControlId::kConvert);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        QCOMPARE(w.statuses(), QStringList{"Failed"});
        QVERIFY(engine > 0);

        // Were the engine still there, it would now pass its gate and write.
        writeFile(gate, {});
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(engine), 0) != 0, kWaitMs);
        QVERIFY(!QFile::exists(w.outputFolder() + "/a.mp4"));
    }

    // While a batch runs, no control that feeds a later job's command answers: a click on
    // "Custom" during job 1, where the window shows it, leaves job 2 at the original size.
    void settingsStayAsTheyWereDuringTheBatch()
    {
        const QString ini = m_sandbox.programFolder() + "option.ini";
        ProfileFile::writeText(ini, "Status", "Height", "630");
        RunWindow w(m_sandbox, "settings-stay");
        QFile::remove(ini);
        w.dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        w.dlg.control<QComboBox>(ControlId::kVideoFormat)
            ->setCurrentIndex(6); // General MP4 Video, "Original"
        Q_EMIT w.dlg.control<QComboBox>(ControlId::kVideoFormat)->activated(6);
        const QString gate = m_sandbox.root() + "/settings-stay-gate";
        w.listRow("/v/a.flv", 10, 0, 10);
        w.listRow("/v/b.flv", 10, 0, 10);
        w.scripts = {{"connect", "send:7002:1", "gate:" + gate, "send:7003:0"}, connectAndEnd(0)};
        w.click(ControlId::kConvert);
        QTRY_COMPARE_WITH_TIMEOUT(w.status(0), QStringLiteral("10%"), kWaitMs);

        QRadioButton* custom = w.dlg.control<QRadioButton>(ControlId::kCustomSize);
        QVERIFY(w.dlg.rect().contains(custom->geometry().center()));
        QCOMPARE(w.dlg.childAt(custom->geometry().center()), custom);
        QTest::mouseClick(custom, Qt::LeftButton);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(custom);
        for (const QString& action : accessible->actionInterface()->actionNames())
            accessible->actionInterface()->doAction(action);
        QVERIFY(!custom->isChecked());
        QCOMPARE(w.dlg.control<QComboBox>(ControlId::kFrameSize)->currentIndex(), 1);

        writeFile(gate, {});
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        const QStringList log = w.engineLog();
        QCOMPARE(log.size(), 2);
        QVERIFY2(!loggedCommand(log[0]).contains(" -s "), qPrintable(log[0]));
        QVERIFY2(!loggedCommand(log[1]).contains(" -s "), qPrintable(log[1]));
        QVERIFY(w.enabled(ControlId::kCustomSize));
    }

    // Escape during a probe whose engine does not answer: the window ends that engine as Stop
    // does and removes its picture, leaving neither behind.
    void closingEndsAProbeEngineThatDoesNotAnswer()
    {
        RunWindow w(m_sandbox, "close-hung");
        qint64 engine = 0;
        recordEngineProcess(w, &engine);
        // The gate is never opened: the engine neither goes on nor answers.
        w.scripts = {{"connect", "bitmap:4x3", "gate:" + m_sandbox.root() + "/never"}};
        w.addFiles({"/v/a.flv"});
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().probeBitmap().isEmpty(), kWaitMs);
        const QString bitmap = w.dlg.run().probeBitmap();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bitmap), kWaitMs);
        QVERIFY(engine > 0);
        w.files()->setFocus();
        QTest::keyClick(w.files(), Qt::Key_Escape);
        QCOMPARE(w.dlg.result(), int(QDialog::Rejected));
        // Gone by now, but for its reaping; left alone, it would wait at its gate for far
        // longer than this.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(engine), 0) != 0, 5000);
        QVERIFY(!QFile::exists(bitmap));
        QFile::remove(m_sandbox.programFolder() + "option.ini"); // written by the closing
    }

    // Escape during a probe chain: the window asks the engine under way to stop and waits
    // for it, removes its picture, and starts no further probe.
    void closingEndsTheProbeUnderWay()
    {
        RunWindow w(m_sandbox, "close-probing");
        w.scripts = {{"connect", "bitmap:4x3", "stop"}, probeReply(5)};
        w.addFiles({"/v/a.flv", "/v/b.flv"});
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().probeBitmap().isEmpty(), kWaitMs);
        const QString bitmap = w.dlg.run().probeBitmap();
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(bitmap), kWaitMs);
        w.files()->setFocus();
        QTest::keyClick(w.files(), Qt::Key_Escape);
        QCOMPARE(w.dlg.result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(bitmap));
        QTRY_COMPARE_WITH_TIMEOUT(w.engineLog().size(), 2, kWaitMs);
        QCOMPARE(w.engineLog().last(), QStringLiteral("stopped"));
        QCoreApplication::processEvents();
        QCOMPARE(w.shell.startedPrograms.size(), 1);
        QVERIFY(w.shell.boxes.isEmpty());
        QFile::remove(m_sandbox.programFolder() + "option.ini"); // written by the closing
    }

    // The encoder's work copy is put back before a launch when it is gone or changed; when
    // it cannot be, the window says that the encoder is missing, once, and blames no file.
    void encoderIsPutBackBeforeALaunch()
    {
        RunWindow w(m_sandbox, "encoder");
        const QString stored = m_sandbox.programFolder() + "mp22.dll";
        const QString workCopy = w.dlg.run().workCopy();
        const auto workBytes = [&] {
            QFile file(workCopy);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };
        const QByteArray intact = workBytes();
        QVERIFY(!intact.isEmpty());

        QVERIFY(QFile::remove(workCopy));
        w.scripts = {probeReply(5), probeReply(6)};
        w.addFiles({"/v/a.flv"});
        QTRY_VERIFY_WITH_TIMEOUT(w.enabled(ControlId::kAdd), kWaitMs);
        QCOMPARE(workBytes(), intact);
        writeFile(workCopy, "changed");
        w.addFiles({"/v/b.flv"});
        QTRY_VERIFY_WITH_TIMEOUT(w.enabled(ControlId::kAdd), kWaitMs);
        QCOMPARE(workBytes(), intact);
        QCOMPARE(BatchRows::rowCount(w.files()), 2);
        QVERIFY(w.shell.boxes.isEmpty());

        const QString aside = stored + ".aside";
        QVERIFY(QFile::rename(stored, aside));
        QVERIFY(QFile::remove(workCopy));
        w.addFiles({"/v/c.flv", "/v/d.flv"});
        QTRY_VERIFY_WITH_TIMEOUT(w.enabled(ControlId::kAdd), kWaitMs);
        QVERIFY(QFile::rename(aside, stored));
        QCOMPARE(w.shell.startedPrograms.size(), 2);
        QCOMPARE(BatchRows::rowCount(w.files()), 2);
        QCOMPARE(w.shell.boxes.size(), 1);
        QCOMPARE(w.shell.boxes[0].text,
                 "The encoder is missing and cannot be restored from:\r\n\r\n" + stored);
        QCOMPARE(w.shell.boxes[0].caption, QStringLiteral("Warning"));

        // With the stored image there, a copy that cannot be written is the work folder's
        // fault, not a missing encoder: here a folder holds the work copy's name.
        QFile::remove(workCopy);
        QVERIFY(QDir().mkpath(workCopy + "/held"));
        w.shell.boxes.clear();
        w.addFiles({"/v/e.flv"});
        QTRY_VERIFY_WITH_TIMEOUT(w.enabled(ControlId::kAdd), kWaitMs);
        QVERIFY(QDir(workCopy).removeRecursively());
        QCOMPARE(w.shell.boxes.size(), 1);
        QCOMPARE(w.shell.boxes[0].text,
                 "The encoder cannot be written into the work folder:\r\n\r\n" +
                     QFileInfo(workCopy).path() + "/");
    }

    // Files dropped on the list come in as if picked with Add: the same probe chain and the
    // same messages; folders and other places are left out, and nothing is taken while the
    // window is busy.
    void droppedFilesAreAddedAsWithAdd()
    {
        RunWindow w(m_sandbox, "drop");
        w.dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.dlg));
        QWidget* viewport = w.files()->viewport();
        const QString folder = m_sandbox.root() + "/drop-folder";
        QVERIFY(QDir().mkpath(folder));
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile("/v/good.flv"), QUrl::fromLocalFile(folder),
                      QUrl("https://example.org/remote.flv"), QUrl::fromLocalFile("/v/bad.flv")});
        const auto drop = [&] {
            const QPoint at = viewport->rect().center();
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &enter);
            QDropEvent dropped(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &dropped);
            return enter.isAccepted() && dropped.isAccepted();
        };
        w.scripts = {probeReply(7), probeReply(0)};
        QVERIFY(drop());
        QTRY_VERIFY_WITH_TIMEOUT(w.enabled(ControlId::kAdd) && w.engineLog().size() == 2, kWaitMs);
        QCOMPARE(BatchRows::rowCount(w.files()), 1);
        QCOMPARE(BatchRows::cell(w.files(), 0, 0), QStringLiteral("/v/good.flv"));
        QCOMPARE(BatchRows::cell(w.files(), 0, 1), QStringLiteral("00:00:07"));
        QCOMPARE(w.shell.boxes.size(), 1);
        QCOMPARE(w.shell.boxes[0].text, QStringLiteral("Failed to load: /v/bad.flv"));
        QCOMPARE(w.shell.boxes[0].icon, QMessageBox::Information);

        w.scripts = {{"connect", "stop"}};
        w.click(ControlId::kConvert);
        QVERIFY(!drop());
        QCoreApplication::processEvents();
        QCOMPARE(BatchRows::rowCount(w.data()), 1);
        w.click(ControlId::kConvert);
    }

    // A hand-off that cannot be written is a job that fails, with one message for the batch
    // and one for the probe chain; no engine is started on an old one.
    void handOffThatCannotBeWrittenFails()
    {
        RunWindow w(m_sandbox, "no-hand-off");
        const QString handOff = w.dlg.run().workFolder() + "kodexx.ini";
        QFile::remove(handOff);
        QVERIFY(QDir().mkpath(handOff)); // what no file can be written over
        const QString failed = "The job could not be handed to the engine:\r\n\r\n" + handOff;

        w.listRow("/v/a.flv", 10, 0, 10);
        w.listRow("/v/b.flv", 10, 0, 10);
        w.scripts = {connectAndEnd(0), connectAndEnd(0)};
        w.click(ControlId::kConvert);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        QCOMPARE(w.statuses(), (QStringList{"Failed", "Failed"}));
        QVERIFY(w.shell.startedPrograms.isEmpty());
        QCOMPARE(w.shell.boxes.size(), 2);
        QCOMPARE(w.shell.boxes[0].text, failed);
        QCOMPARE(w.shell.boxes[1].text, QStringLiteral("No file has been converted."));

        w.shell.boxes.clear();
        w.addFiles({"/v/c.flv"});
        QTRY_VERIFY_WITH_TIMEOUT(w.enabled(ControlId::kConvert), kWaitMs);
        QCOMPARE(BatchRows::rowCount(w.data()), 2);
        QCOMPARE(w.shell.boxes.size(), 1);
        QCOMPARE(w.shell.boxes[0].text, failed);
        QVERIFY(w.shell.startedPrograms.isEmpty());
        QVERIFY(QDir(handOff).removeRecursively());
    }

    // The window writes the hand-off for its owner alone, whatever was there before.
    void handOffIsOwnerOnly()
    {
        RunWindow w(m_sandbox, "owner-only");
        const QString handOff = w.dlg.run().workFolder() + "kodexx.ini";
        writeFile(handOff, "[Command]\nW=1\n");
        QVERIFY(QFile::setPermissions(handOff, QFile::ReadOwner | QFile::WriteOwner |
                                                   QFile::ReadGroup | QFile::WriteGroup |
                                                   QFile::ReadOther | QFile::WriteOther));
        w.listRow("/v/a.flv", 10, 0, 10);
        w.scripts = {connectAndEnd(0)};
        w.click(ControlId::kConvert);
        QTRY_VERIFY_WITH_TIMEOUT(!w.dlg.run().batch().m_bConverting, kWaitMs);
        QCOMPARE(QFile::permissions(handOff) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestConversionRun, QApplication)
#include "tst_ConversionRun.moc"
