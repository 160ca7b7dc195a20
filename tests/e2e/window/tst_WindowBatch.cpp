// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// A batch as a user runs it from the window: files probed and listed (or refused), a row
// trimmed, percentages rising, rows turning "Done", the completion question, Stop, a file
// that fails, and one file added twice.
#include "app/ClipmillDlg.h"
#include "app/SingleInstance.h"
#include "app/StartArguments.h"
#include "resources/ControlIds.h"
#include "run/EngineLink.h"
#include "sources/SourceColumns.h"
#include "tests/e2e/window/Media.h"
#include "tests/e2e/window/WindowSession.h"
#include "tests/support/BatchRows.h"
#include "tests/support/TestSandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTreeView>
#include <QUrl>

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

constexpr int kOutputTypeList = 1042;
constexpr int kVideoFormatList = 1006;
constexpr int kFrameSizeList = 1038;
constexpr int kAddButton = 1000;
constexpr int kBrowseButton = 1008;
constexpr int kConvertButton = 1010;
constexpr int kOutputFolderEdit = 1007;

constexpr int kOutputTypeMp3 = 3;
constexpr int kOutputTypeMp4 = 4;
constexpr int kIphoneH264 = 3;
constexpr int kSize640x480 = 0;

constexpr int kProbeBoundMs = 60000;
constexpr int kBatchBoundMs = 180000;

const QRegularExpression kPercent(QStringLiteral("^(\\d+)%$"));

// The percentages a row showed, in order; -1 for a text that is no percentage.
QList<int> percentagesOf(const QStringList& history)
{
    QList<int> values;
    for (const QString& text : history) {
        const QRegularExpressionMatch match = kPercent.match(text);
        values.append(match.hasMatch() ? match.captured(1).toInt() : -1);
    }
    return values;
}

QString buttonText(CClipmillDlg& dlg, int id)
{
    return qobject_cast<QAbstractButton*>(dlg.control(id))->text();
}

} // namespace

class TestWindowBatch : public QObject
{
    Q_OBJECT

public:
    explicit TestWindowBatch(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void wholeBatchFromTheWindow();
    void stopEndsTheRunningFile();
    void stopRightAfterConvertLeavesNothing();
    void stopEndsAHungEngine();
    void aBatchRunBesideTheWindowNamesAroundIt();
    void filesThatCameWhileTheWindowConvertsAreKept();
    void anEngineKilledMidFileLeavesNothing();
    void aFileThatFailsIsNotDone();
    void aTruncatedFileLeavesNothingAndSaysWhy();
    void aPipeInPlaceOfASourceFails();
    void oneFileAddedTwiceGivesTwoOutputs();
    void quotesAndBackslashesInNamesConvert();
    void theRuntimeFolderGoneMidBatch();
    void stopReachesTheEngineAfterItsFolderWent();
    void namesNotUtf8ConvertFromTheCommandLine();

private:
    QString media(const QString& name) const { return m_sandbox.root() + "/media/" + name; }
    QString outputFolder(const QString& name) const
    {
        return m_sandbox.root() + "/out/" + name + '/';
    }
    // Every name in a folder, hidden ones (an output's claimed name) too.
    static QStringList entries(const QString& folder)
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                      QDir::Name);
    }
    // Takes the runtime folder away at once, as a cleaner may: a running engine makes its
    // endpoint again as soon as the folder changes, so the folder is moved aside first.
    bool takeRuntimeFolderAway() const
    {
        const QString runtime = m_sandbox.runtimeFolder() + "/reelpress";
        const QString aside = m_sandbox.root() + "/runtime-taken";
        return QDir().rename(runtime, aside) && QDir(aside).removeRecursively();
    }
    // Where a running engine listens for Stop.
    QString stopEndpoint() const { return m_sandbox.runtimeFolder() + "/reelpress/kodex2"; }
    // Chooses "iPhone (H.264)" at 640x480: slow enough here for progress to show.
    void chooseIphone640();
    // Lists long.flv, chooses iPhone 640x480 and picks folder (made here) for the output.
    bool listLongClipFor(const QString& folder);
    // Processes of this user running the encoder's work copy.
    QList<qint64> encodersRunning(qint64 group) const;

    TestSandbox& m_sandbox;
    std::unique_ptr<WindowSession> m_window;
};

void TestWindowBatch::initTestCase()
{
    QVERIFY(Media::makeFlv(media("sorenson mp3.flv"), {"flv1", "libmp3lame", {640, 480}, 10}));
    QVERIFY(Media::makeFlv(media("h264 aac.flv"), {"libx264", "aac", {320, 240}, 3}));
    QVERIFY(Media::makeFlv(media("Ordner mit Leerzeichen/Straße ñ 321.flv"),
                           {"flv1", "aac", {321, 241}, 2}));
    QVERIFY(Media::makeFlv(media("long.flv"), {"flv1", "libmp3lame", {640, 480}, 30}));
    QVERIFY(Media::makeFlv(media("sound only.flv"), {"", "libmp3lame", {}, 2}));
    QFile broken(media("broken.flv"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("FLV\x01 this is no video at all\n");
}

void TestWindowBatch::init()
{
    m_window = std::make_unique<WindowSession>(m_sandbox);
}

void TestWindowBatch::cleanup()
{
    m_window.reset();
}

void TestWindowBatch::chooseIphone640()
{
    m_window->choose(kOutputTypeList, kOutputTypeMp4);
    m_window->choose(kVideoFormatList, kIphoneH264);
    m_window->choose(kFrameSizeList, kSize640x480);
}

bool TestWindowBatch::listLongClipFor(const QString& folder)
{
    WindowSession& w = *m_window;
    if (!w.add({media("long.flv")}, kProbeBoundMs) || !QDir().mkpath(folder))
        return false;
    chooseIphone640();
    w.shell().folderChoices.append(folder);
    w.click(kBrowseButton);
    return true;
}

void TestWindowBatch::wholeBatchFromTheWindow()
{
    WindowSession& w = *m_window;
    CClipmillDlg& dlg = w.dlg();
    const QStringList chosen{media("sorenson mp3.flv"), media("broken.flv"), media("h264 aac.flv"),
                             media("sound only.flv"),
                             media("Ordner mit Leerzeichen/Straße ñ 321.flv")};
    QVERIFY(w.add(chosen, kProbeBoundMs));

    // The unreadable file and the one without pictures are refused with a message each;
    // the others are listed in order.
    const QList<ScriptedShell::Box> warnings = w.boxesCaptioned(QStringLiteral("Warning"));
    QCOMPARE(warnings.size(), 2);
    QCOMPARE(warnings[0].text, QStringLiteral("Failed to load: ") + media("broken.flv"));
    QCOMPARE(warnings[1].text, QStringLiteral("Failed to load: ") + media("sound only.flv"));
    QCOMPARE(w.rowCount(), 3);
    const QStringList listed{chosen[0], chosen[2], chosen[4]};
    const QStringList lengths{"00:00:10", "00:00:03", "00:00:02"};
    for (int row = 0; row < 3; ++row) {
        QCOMPARE(w.cell(row, kFilePath), listed[row]);
        QCOMPARE(w.cell(row, kFileDuration), lengths[row]);
        QCOMPARE(w.cell(row, kFileStart), QStringLiteral("00:00:00"));
        QCOMPARE(w.cell(row, kFileEnd), lengths[row]);
        QCOMPARE(w.cell(row, kFileStatus), QStringLiteral("Ready"));
    }
    QVERIFY(QDir(m_sandbox.programFolder()).entryList({"*.bmp"}).size() <= 1);

    w.trim(1, 1, 3);
    QCOMPARE(w.cell(1, kFileStart), QStringLiteral("00:00:01"));
    QCOMPARE(w.cell(1, kFileEnd), QStringLiteral("00:00:03"));

    chooseIphone640();
    const QString folder = outputFolder("batch");
    w.shell().boxAnswers = {QMessageBox::Yes};
    QVERIFY(w.convert(folder, kBatchBoundMs));

    // Every row rose through percentages that never fall, then read "Done".
    bool anyPercentage = false;
    for (int row = 0; row < 3; ++row) {
        const QStringList history = w.statusHistory(row);
        qInfo("row %d: %s", row, qPrintable(history.join(QStringLiteral(", "))));
        QVERIFY2(!history.isEmpty() && history.last() == QStringLiteral("Done"),
                 qPrintable(history.join(", ")));
        const QList<int> percentages = percentagesOf(history.mid(0, history.size() - 1));
        QVERIFY2(!percentages.contains(-1), qPrintable(history.join(", ")));
        QVERIFY2(std::is_sorted(percentages.begin(), percentages.end()),
                 qPrintable(history.join(", ")));
        anyPercentage = anyPercentage || !percentages.isEmpty();
    }
    QVERIFY(anyPercentage);

    const QList<ScriptedShell::Box> completed =
        w.boxesCaptioned(QStringLiteral("Conversion Completed"));
    QCOMPARE(completed.size(), 1);
    QCOMPARE(completed[0].text, QStringLiteral("All files have been converted and saved to:\r\n"
                                               "\r\n") +
                                    folder + QStringLiteral("\r\n\r\nOpen the folder now?"));
    QCOMPARE(completed[0].icon, QMessageBox::Question);
    QCOMPARE(w.shell().openedUrls, QList<QUrl>{QUrl::fromLocalFile(folder)});
    QCOMPARE(buttonText(dlg, kConvertButton), QStringLiteral("&Start"));
    QVERIFY(dlg.control(kAddButton)->isEnabled());
    QCOMPARE(dlg.control<QProgressBar>(ControlId::kProgress)->value(), 0);
    QCOMPARE(dlg.control<QLabel>(ControlId::kTime)->text(), QStringLiteral("00:00:00"));

    const QStringList outputs{"sorenson mp3.mp4", "h264 aac.mp4", "Straße ñ 321.mp4"};
    const QList<double> seconds{10, 2, 2};
    for (int row = 0; row < 3; ++row) {
        const Media::Probe out = Media::probe(folder + outputs[row]);
        QVERIFY2(out.readable, qPrintable(outputs[row]));
        QCOMPARE(out.videoCodec, QStringLiteral("h264"));
        QCOMPARE(out.size, QSize(640, 480));
        QVERIFY2(qAbs(out.duration - seconds[row]) < 0.15, qPrintable(Media::describe(out)));
    }
}

void TestWindowBatch::stopEndsTheRunningFile()
{
    WindowSession& w = *m_window;
    CClipmillDlg& dlg = w.dlg();
    const QString folder = outputFolder("stopped");
    QVERIFY(listLongClipFor(folder));
    w.pressConvert();
    QCOMPARE(buttonText(dlg, kConvertButton), QStringLiteral("&Stop"));
    QVERIFY(!dlg.control(kAddButton)->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(kPercent.match(w.cell(0, kFileStatus)).hasMatch(), kBatchBoundMs);
    QVERIFY(QFileInfo::exists(stopEndpoint()));

    w.pressConvert();
    QTRY_COMPARE_WITH_TIMEOUT(w.cell(0, kFileStatus), QStringLiteral("Stopped"), kBatchBoundMs);
    QVERIFY(!dlg.run().batch().m_bConverting);
    QCOMPARE(buttonText(dlg, kConvertButton), QStringLiteral("&Start"));
    QVERIFY(dlg.control(kAddButton)->isEnabled());
    QCOMPARE(dlg.control<QLabel>(ControlId::kTime)->text(), QStringLiteral("00:00:00"));
    // The partial output would look like a finished file: the engine removes it.
    QTRY_VERIFY_WITH_TIMEOUT(entries(folder).isEmpty(), 5000);
    QVERIFY(w.boxesCaptioned(QStringLiteral("Conversion Completed")).isEmpty());
}

// Stop pressed before the engine is even listening: the engine still ends, and writes nothing.
void TestWindowBatch::stopRightAfterConvertLeavesNothing()
{
    WindowSession& w = *m_window;
    const QString folder = outputFolder("stopped at once");
    QVERIFY(listLongClipFor(folder));
    w.pressConvert();
    w.pressConvert();
    QTRY_COMPARE_WITH_TIMEOUT(w.cell(0, kFileStatus), QStringLiteral("Stopped"), kBatchBoundMs);
    QVERIFY(!w.dlg().run().batch().m_bConverting);

    // An engine left running would hold its stop endpoint until its file is written.
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(stopEndpoint()), kBatchBoundMs);
    QVERIFY2(entries(folder).isEmpty(), qPrintable(entries(folder).join(", ")));
}

// The encoders of an engine's process group: the processes that run the encoder, which the
// engine starts from a sealed memory file named after the work copy.
QList<qint64> TestWindowBatch::encodersRunning(qint64 group) const
{
    QList<qint64> found;
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        if (pid.toLongLong() <= 0)
            continue;
        QFile stat("/proc/" + pid + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // After the name in parentheses: state, parent, group.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(2).toLongLong() == group &&
            QFile::symLinkTarget("/proc/" + pid + "/exe").contains("mp22.dll"))
            found << pid.toLongLong();
    }
    return found;
}

// The terminal program run into the folder the window is converting into: the name the
// window's engine is writing counts as taken, so each run writes, and reports, its own file.
void TestWindowBatch::aBatchRunBesideTheWindowNamesAroundIt()
{
    WindowSession& w = *m_window;
    const QString folder = outputFolder("shared");
    QVERIFY(listLongClipFor(folder));
    w.shell().boxAnswers = {QMessageBox::No};
    w.pressConvert();
    QTRY_COMPARE_WITH_TIMEOUT(entries(folder), QStringList{".long.partial.mp4"}, kBatchBoundMs);
    // The window's engine and encoder wait, mid-file, until the other run is over.
    const pid_t group = ::getpgid(pid_t(w.dlg().run().engineLink().engineProcessId()));
    QVERIFY(group > 0);
    QCOMPARE(::killpg(group, SIGSTOP), 0);
    auto resume = qScopeGuard([group] { ::killpg(group, SIGCONT); });

    QProcess batch;
    batch.start(qEnvironmentVariable("REEL_BIN_DIR") + "/reelpress-batch",
                {"--json", "-q", "--format", "iPod (MPEG4)", "-o", folder, media("long.flv")});
    QTRY_VERIFY_WITH_TIMEOUT(batch.state() == QProcess::NotRunning, kBatchBoundMs);
    QCOMPARE(batch.exitCode(), 0);
    const QJsonObject result = QJsonDocument::fromJson(batch.readAllStandardOutput()).object();
    QCOMPARE(result.value("status").toString(), QStringLiteral("converted"));
    QCOMPARE(result.value("output").toString(), folder + "long (2).mp4");
    resume.dismiss();
    QCOMPARE(::killpg(group, SIGCONT), 0);

    QTRY_COMPARE_WITH_TIMEOUT(w.cell(0, kFileStatus), QStringLiteral("Done"), kBatchBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.dlg().run().batch().m_bConverting, kBatchBoundMs);
    QCOMPARE(entries(folder), (QStringList{"long (2).mp4", "long.mp4"}));
    const Media::Probe windows = Media::probe(folder + "long.mp4");
    const Media::Probe batchs = Media::probe(folder + "long (2).mp4");
    QCOMPARE(windows.videoCodec, QStringLiteral("h264"));
    QCOMPARE(batchs.videoCodec, QStringLiteral("mpeg4"));
    for (const Media::Probe& output : {windows, batchs})
        QVERIFY2(qAbs(output.duration - 30) < 0.5, qPrintable(Media::describe(output)));
}

// While the window converts, another program writes the name its engine writes, and a batch
// run converts a file of the next row's name: both stay. The engine puts the window's output
// under the next name and the row says which; the next row is named around the batch's file.
void TestWindowBatch::filesThatCameWhileTheWindowConvertsAreKept()
{
    WindowSession& w = *m_window;
    const QString folder = outputFolder("meanwhile");
    QVERIFY(listLongClipFor(folder));
    QVERIFY(w.add({media("h264 aac.flv")}, kProbeBoundMs));
    const QString first = "long";
    const QString second = "h264 aac";
    w.shell().boxAnswers = {QMessageBox::No};
    w.pressConvert();
    QTRY_COMPARE_WITH_TIMEOUT(entries(folder), QStringList{".long.partial.mp4"}, kBatchBoundMs);
    const pid_t group = ::getpgid(pid_t(w.dlg().run().engineLink().engineProcessId()));
    QVERIFY(group > 0);
    QCOMPARE(::killpg(group, SIGSTOP), 0);
    auto resume = qScopeGuard([group] { ::killpg(group, SIGCONT); });

    {
        QFile other(folder + first + ".mp4");
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("another program's file");
    }
    QProcess batch;
    batch.start(qEnvironmentVariable("REEL_BIN_DIR") + "/reelpress-batch",
                {"--json", "-q", "--format", "iPod (MPEG4)", "-o", folder, media(second + ".flv")});
    QTRY_VERIFY_WITH_TIMEOUT(batch.state() == QProcess::NotRunning, kBatchBoundMs);
    QCOMPARE(batch.exitCode(), 0);
    const QJsonObject result = QJsonDocument::fromJson(batch.readAllStandardOutput()).object();
    QCOMPARE(result.value("output").toString(), folder + second + ".mp4");
    resume.dismiss();
    QCOMPARE(::killpg(group, SIGCONT), 0);

    QTRY_VERIFY_WITH_TIMEOUT(!w.dlg().run().batch().m_bConverting, kBatchBoundMs);
    QCOMPARE(w.cell(0, kFileStatus), QStringLiteral("Done"));
    QCOMPARE(w.cell(1, kFileStatus), QStringLiteral("Done"));
    QStringList expected{first + ".mp4", first + " (2).mp4", second + ".mp4", second + " (2).mp4"};
    expected.sort();
    QCOMPARE(entries(folder), expected);
    QFile other(folder + first + ".mp4");
    QVERIFY(other.open(QIODevice::ReadOnly));
    QCOMPARE(other.readAll(), QByteArray("another program's file"));
    const QString saved =
        BatchRows::cell(BatchRows::fileList(w.dlg()), 0, kFileStatus, Qt::ToolTipRole);
    QVERIFY2(saved.startsWith("saved as " + folder + first + " (2).mp4"), qPrintable(saved));
    const auto seconds = [&](const QString& name) { return name == "long" ? 30.0 : 3.0; };
    const Media::Probe windowsFirst = Media::probe(folder + first + " (2).mp4");
    const Media::Probe windowsSecond = Media::probe(folder + second + " (2).mp4");
    const Media::Probe batchs = Media::probe(folder + second + ".mp4");
    QCOMPARE(windowsFirst.videoCodec, QStringLiteral("h264"));
    QCOMPARE(windowsSecond.videoCodec, QStringLiteral("h264"));
    QCOMPARE(batchs.videoCodec, QStringLiteral("mpeg4"));
    QVERIFY2(qAbs(windowsFirst.duration - seconds(first)) < 0.5,
             qPrintable(Media::describe(windowsFirst)));
    QVERIFY2(qAbs(windowsSecond.duration - seconds(second)) < 0.5,
             qPrintable(Media::describe(windowsSecond)));
    QVERIFY2(qAbs(batchs.duration - seconds(second)) < 0.5, qPrintable(Media::describe(batchs)));
}

// The engine killed mid-file (kill -9, the out-of-memory killer): the row fails, and neither
// its encoder, nor the file it was writing, nor its stop endpoint is left behind.
void TestWindowBatch::anEngineKilledMidFileLeavesNothing()
{
    WindowSession& w = *m_window;
    const QString folder = outputFolder("killed");
    QVERIFY(listLongClipFor(folder));
    w.shell().boxAnswers = {QMessageBox::Ok};
    w.pressConvert();
    QTRY_COMPARE_WITH_TIMEOUT(entries(folder), QStringList{".long.partial.mp4"}, kBatchBoundMs);
    const qint64 engine = w.dlg().run().engineLink().engineProcessId();
    QVERIFY(engine > 0);
    const qint64 group = ::getpgid(pid_t(engine));
    QVERIFY(group > 0);
    QVERIFY(QFileInfo::exists(stopEndpoint()));

    QCOMPARE(::kill(pid_t(engine), SIGKILL), 0);
    QTRY_COMPARE_WITH_TIMEOUT(w.cell(0, kFileStatus), QStringLiteral("Failed"), kBatchBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(!w.dlg().run().batch().m_bConverting, kBatchBoundMs);
    QVERIFY2(entries(folder).isEmpty(), qPrintable(entries(folder).join(", ")));
    QVERIFY(!QFileInfo::exists(stopEndpoint()));
    QTRY_VERIFY_WITH_TIMEOUT(encodersRunning(group).isEmpty(), 5000);
}

// An engine that hangs (here: stopped by a signal) does not answer Stop: after the bound the
// window ends it and its encoder, removes the partial output, and only then shows "Stopped";
// the next Convert works.
void TestWindowBatch::stopEndsAHungEngine()
{
    WindowSession& w = *m_window;
    CClipmillDlg& dlg = w.dlg();
    const QString folder = outputFolder("hung");
    QVERIFY(listLongClipFor(folder));
    w.pressConvert();
    QTRY_VERIFY_WITH_TIMEOUT(kPercent.match(w.cell(0, kFileStatus)).hasMatch(), kBatchBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(!entries(folder).isEmpty(), kBatchBoundMs);
    // Half written, the output does not carry its name yet.
    QCOMPARE(entries(folder), QStringList{".long.partial.mp4"});
    const qint64 engine = dlg.run().engineLink().engineProcessId();
    QVERIFY(engine > 0);
    const qint64 group = ::getpgid(pid_t(engine));
    QVERIFY(group > 0);
    QVERIFY(!encodersRunning(group).isEmpty());
    QCOMPARE(::kill(pid_t(engine), SIGSTOP), 0);

    w.pressConvert();
    QTRY_COMPARE_WITH_TIMEOUT(w.cell(0, kFileStatus), QStringLiteral("Stopped"), kBatchBoundMs);
    QVERIFY2(entries(folder).isEmpty(), qPrintable(entries(folder).join(", ")));
    QVERIFY(!QFileInfo::exists(stopEndpoint()));
    QVERIFY(!dlg.run().batch().m_bConverting);
    // Neither the engine nor its encoder is left (an ended process may still wait a moment
    // to be reaped by whoever adopted it).
    QTRY_VERIFY_WITH_TIMEOUT(::kill(pid_t(engine), 0) != 0, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(encodersRunning(group).isEmpty(), 5000);

    // The next Convert finds no engine in its way.
    BatchRows::select(BatchRows::fileList(dlg), 0);
    w.click(ControlId::kRemove); // Remove
    QVERIFY(w.add({media("h264 aac.flv")}, kProbeBoundMs));
    w.shell().boxAnswers = {QMessageBox::No};
    QVERIFY(w.convert(folder, kBatchBoundMs));
    QCOMPARE(w.rowCount(), 1);
    QCOMPARE(w.cell(0, kFileStatus), QStringLiteral("Done"));
}

void TestWindowBatch::aFileThatFailsIsNotDone()
{
    WindowSession& w = *m_window;
    const QString doomed = media("doomed.flv");
    QVERIFY(QFile::copy(media("h264 aac.flv"), doomed));
    QVERIFY(w.add({media("h264 aac.flv"), doomed}, kProbeBoundMs));
    QCOMPARE(w.rowCount(), 2);
    QVERIFY(QFile::remove(doomed));

    // The folder typed by hand, without its closing separator.
    const QString folder = outputFolder("failed");
    QVERIFY(QDir().mkpath(folder));
    w.typeInto(kOutputFolderEdit, folder.chopped(1));
    w.pressConvert();
    QTRY_VERIFY_WITH_TIMEOUT(!w.boxesCaptioned(QStringLiteral("Conversion Completed")).isEmpty(),
                             kBatchBoundMs);
    QCOMPARE(w.cell(0, kFileStatus), QStringLiteral("Done"));
    QCOMPARE(w.cell(1, kFileStatus), QStringLiteral("Failed"));
    const QList<ScriptedShell::Box> completed =
        w.boxesCaptioned(QStringLiteral("Conversion Completed"));
    QCOMPARE(completed.size(), 1);
    QVERIFY2(completed[0].text.startsWith(
                 QStringLiteral("1 of 2 files failed to convert. The others have been saved to:")),
             qPrintable(completed[0].text));
    QVERIFY(QFileInfo::exists(folder + "h264 aac.mp4"));
    QVERIFY(!QFileInfo::exists(folder + "doomed.mp4"));
}

// A source cut short after it was listed: the engine writes only its first seconds and
// reports a failure; nothing of it is left in the folder, its cell tells the engine's reason,
// and the end of the batch says plainly that nothing was converted.
void TestWindowBatch::aTruncatedFileLeavesNothingAndSaysWhy()
{
    WindowSession& w = *m_window;
    const QString cut = media("cut short.flv");
    QVERIFY(Media::makeFlv(cut, {"flv1", "libmp3lame", {320, 240}, 12}));
    QVERIFY(w.add({cut}, kProbeBoundMs));
    QCOMPARE(w.cell(0, kFileDuration), QStringLiteral("00:00:12"));
    QFile source(cut);
    QVERIFY(source.resize(source.size() / 4));

    w.choose(kOutputTypeList, kOutputTypeMp3);
    const QString folder = outputFolder("cut short");
    QVERIFY(w.convert(folder, kBatchBoundMs));
    QCOMPARE(w.cell(0, kFileStatus), QStringLiteral("Failed"));
    QVERIFY2(entries(folder).isEmpty(), qPrintable(entries(folder).join(", ")));
    const QList<ScriptedShell::Box> completed =
        w.boxesCaptioned(QStringLiteral("Conversion Completed"));
    QCOMPARE(completed.size(), 1);
    QCOMPARE(completed[0].text, QStringLiteral("No file has been converted."));
    QCOMPARE(completed[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    const auto reason = [&w] {
        return BatchRows::cell(BatchRows::fileList(w.dlg()), 0, kFileStatus, Qt::ToolTipRole);
    };
    QTRY_VERIFY_WITH_TIMEOUT(reason().contains("the output is not as long"), 10000);
    qInfo("reason: %s", qPrintable(reason()));
    // The user's path, never the descriptor the encoder read the source by.
    QVERIFY(!reason().contains(QLatin1String("/proc/self/fd")));
}

// A pipe where a source should be never hangs the window: added, it fails its probe; put in
// place of a listed file, its job fails and the batch goes on.
void TestWindowBatch::aPipeInPlaceOfASourceFails()
{
    WindowSession& w = *m_window;
    const QString pipe = media("pipe.flv");
    QFile::remove(pipe);
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    QVERIFY(w.add({pipe}, kProbeBoundMs));
    QCOMPARE(w.rowCount(), 0);
    QCOMPARE(w.boxesCaptioned(QStringLiteral("Warning")).size(), 1);
    QVERIFY(QFile::remove(pipe));

    QVERIFY(QFile::copy(media("h264 aac.flv"), pipe));
    QVERIFY(w.add({pipe, media("h264 aac.flv")}, kProbeBoundMs));
    QCOMPARE(w.rowCount(), 2);
    QVERIFY(QFile::remove(pipe));
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = outputFolder("pipe");
    QVERIFY(w.convert(folder, kBatchBoundMs));
    QCOMPARE(w.cell(0, kFileStatus), QStringLiteral("Failed"));
    QCOMPARE(w.cell(1, kFileStatus), QStringLiteral("Done"));
    QVERIFY(QFile::remove(pipe));
}

void TestWindowBatch::oneFileAddedTwiceGivesTwoOutputs()
{
    WindowSession& w = *m_window;
    QVERIFY(w.add({media("sorenson mp3.flv")}, kProbeBoundMs));
    QVERIFY(w.add({media("sorenson mp3.flv")}, kProbeBoundMs));
    QCOMPARE(w.rowCount(), 2);
    w.trim(1, 8, 9);
    w.choose(kOutputTypeList, kOutputTypeMp3);

    const QString folder = outputFolder("twice");
    QVERIFY(w.convert(folder, kBatchBoundMs));
    const Media::Probe whole = Media::probe(folder + "sorenson mp3.mp3");
    const Media::Probe cut = Media::probe(folder + "sorenson mp3 (2).mp3");
    QVERIFY2(qAbs(whole.duration - 10) < 0.1, qPrintable(Media::describe(whole)));
    QVERIFY2(qAbs(cut.duration - 1) < 0.1, qPrintable(Media::describe(cut)));
    QCOMPARE(entries(folder), (QStringList{"sorenson mp3 (2).mp3", "sorenson mp3.mp3"}));
}

// Names Windows cannot hold: the command text escapes them and the engine's split gives them
// back whole, so the probe, the conversion and the output name all see the real file.
void TestWindowBatch::quotesAndBackslashesInNamesConvert()
{
    WindowSession& w = *m_window;
    const QString source = media(R"(say "hi" \ it's\"odd".flv)");
    QVERIFY(QFile::copy(media("h264 aac.flv"), source));
    QVERIFY(w.add({source}, kProbeBoundMs));
    QCOMPARE(w.rowCount(), 1);
    QCOMPARE(w.cell(0, kFileDuration), QStringLiteral("00:00:03"));
    w.choose(kOutputTypeList, kOutputTypeMp3);

    const QString folder = outputFolder(R"(quoted "folder\")");
    QVERIFY(w.convert(folder, kBatchBoundMs));
    QCOMPARE(w.cell(0, kFileStatus), QStringLiteral("Done"));
    const Media::Probe out = Media::probe(folder + R"(say "hi" \ it's\"odd".mp3)");
    QVERIFY2(qAbs(out.duration - 3) < 0.1, qPrintable(Media::describe(out)));
}

// The runtime folder taken away mid-file (a session's end, a cleaner of the temporary folder):
// the file under way goes on, the window makes its folder and socket again for the next
// file's engine, and the batch converts to its end. A later start meanwhile still reaches the
// window, which is busy and says so, and ends: no second window comes up.
void TestWindowBatch::theRuntimeFolderGoneMidBatch()
{
    WindowSession& w = *m_window;
    SingleInstance instance;
    QCOMPARE(instance.start(), SingleInstance::Start::First);
    instance.setFileTaker([&w](const QStringList& files) { return w.dlg().OnDropFiles(files); });
    const QString folder = outputFolder("folder gone");
    QVERIFY(listLongClipFor(folder));
    QVERIFY(w.add({media("h264 aac.flv")}, kProbeBoundMs));
    w.shell().boxAnswers = {QMessageBox::No};
    w.pressConvert();
    QTRY_VERIFY_WITH_TIMEOUT(kPercent.match(w.cell(0, kFileStatus)).hasMatch(), kBatchBoundMs);
    const QString runtime = m_sandbox.runtimeFolder() + "/reelpress";
    QVERIFY(takeRuntimeFolderAway());

    QProcess later;
    later.start(qEnvironmentVariable("REEL_BIN_DIR") + "/reelpress", {media("sound only.flv")});
    QTRY_VERIFY_WITH_TIMEOUT(later.state() == QProcess::NotRunning, kBatchBoundMs);
    QCOMPARE(later.exitCode(), 1);
    QVERIFY(later.readAllStandardError().startsWith("reelpress: the running window is checking"));

    QTRY_VERIFY_WITH_TIMEOUT(!w.dlg().run().batch().m_bConverting, kBatchBoundMs);
    QCOMPARE(w.statusHistory(0).last(), QStringLiteral("Done"));
    QCOMPARE(w.statusHistory(1).last(), QStringLiteral("Done"));
    QCOMPARE(w.rowCount(), 2);
    struct stat st {
    };
    QCOMPARE(::stat(QFile::encodeName(runtime).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0700u);
    const QList<std::pair<QString, double>> outputs{{"long.mp4", 30}, {"h264 aac.mp4", 3}};
    for (const auto& [name, seconds] : outputs) {
        const Media::Probe out = Media::probe(folder + name);
        QCOMPARE(out.videoCodec, QStringLiteral("h264"));
        QVERIFY2(qAbs(out.duration - seconds) < 0.5, qPrintable(Media::describe(out)));
    }
}

// The runtime folder taken away under a running engine: it makes its folder and stop endpoint
// again, so Stop still reaches it, and nothing of the file stays.
void TestWindowBatch::stopReachesTheEngineAfterItsFolderWent()
{
    WindowSession& w = *m_window;
    const QString folder = outputFolder("stopped, folder gone");
    QVERIFY(listLongClipFor(folder));
    w.pressConvert();
    QTRY_VERIFY_WITH_TIMEOUT(kPercent.match(w.cell(0, kFileStatus)).hasMatch(), kBatchBoundMs);
    QVERIFY(takeRuntimeFolderAway());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(stopEndpoint()), kBatchBoundMs);
    struct stat st {
    };
    QCOMPARE(::stat(QFile::encodeName(stopEndpoint()).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0600u);

    w.pressConvert();
    QTRY_COMPARE_WITH_TIMEOUT(w.cell(0, kFileStatus), QStringLiteral("Stopped"), kBatchBoundMs);
    QTRY_VERIFY_WITH_TIMEOUT(entries(folder).isEmpty(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(stopEndpoint()), kBatchBoundMs);
}

// Names that are not UTF-8, as a Latin-1 archive has them: taken from the command line's bytes,
// listed and refused with those bytes escaped, converted through the engine into outputs named
// from the same bytes.
void TestWindowBatch::namesNotUtf8ConvertFromTheCommandLine()
{
    WindowSession& w = *m_window;
    const QByteArray folder = QFile::encodeName(media(QString()));
    QFile clip(media("h264 aac.flv"));
    QVERIFY(clip.open(QIODevice::ReadOnly));
    const QByteArray contents = clip.readAll();
    const QList<QByteArray> names{"broken\xe9", "caf\xe9", "\xff", "a\xc3(b"};
    const QStringList shown{"broken\\xe9", "caf\\xe9", "\\xff", "a\\xc3(b"};
    std::vector<QByteArray> words{"reelpress"};
    for (const QByteArray& name : names) {
        words.push_back(folder + name + ".flv");
        const int fd = ::open(words.back().constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        const QByteArray written =
            name.startsWith("broken") ? QByteArray("FLV no video") : contents;
        QCOMPARE(::write(fd, written.constData(), size_t(written.size())), ssize_t(written.size()));
        ::close(fd);
    }
    std::vector<const char*> argv;
    for (const QByteArray& word : words)
        argv.push_back(word.constData());
    const StartRequest request =
        StartArguments::parse(StartArguments::fromArgv(int(argv.size()), argv.data()));
    QCOMPARE(request.action, StartRequest::Action::Run);
    QCOMPARE(request.files.size(), names.size());

    QVERIFY(w.add(request.files, kProbeBoundMs));
    const QList<ScriptedShell::Box> warnings = w.boxesCaptioned(QStringLiteral("Warning"));
    QCOMPARE(warnings.size(), 1);
    QCOMPARE(warnings[0].text, "Failed to load: " + media(shown[0] + ".flv"));
    QCOMPARE(w.rowCount(), names.size() - 1);
    for (int row = 0; row < w.rowCount(); ++row) {
        QCOMPARE(w.cell(row, kFilePath), media(shown[row + 1] + ".flv"));
        QCOMPARE(w.cell(row, kFileDuration), QStringLiteral("00:00:03"));
    }
    w.choose(kOutputTypeList, kOutputTypeMp3);
    const QString out = outputFolder("not UTF-8");
    QVERIFY(w.convert(out, kBatchBoundMs));
    for (int row = 0; row < w.rowCount(); ++row) {
        QCOMPARE(w.cell(row, kFileStatus), QStringLiteral("Done"));
        const QByteArray output = QFile::encodeName(out) + names[row + 1] + ".mp3";
        struct stat st {
        };
        QVERIFY2(::lstat(output.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0,
                 qPrintable(shown[row + 1]));
    }
}

REEL_TEST_MAIN(TestWindowBatch, QApplication)

#include "tst_WindowBatch.moc"
