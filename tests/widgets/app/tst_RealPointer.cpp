// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillDlg.h"
#include "contract/ProfileFile.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <memory>

namespace
{

// Asks xdotool for a real click on one control of the main dialog at several window heights and
// checks what the click brings. A data row names the height, the control and the outcome; the test
// writes the height to option.ini, then builds and shows the dialog and aims at the control's
// centre. The outcome is read from the scripted shell's records or from the focus widget. This
// bound, in milliseconds, limits the waits for xdotool and for that outcome.
constexpr int kBoundMs = 10000;

} // namespace

// The real pointer, moved and clicked by the X server itself, on the window as the program
// shows it: the click lands on the control under the pointer, whatever else lies there.
class TestRealPointer : public QObject
{
    Q_OBJECT
public:
    explicit TestRealPointer(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void clickReachesTheControl_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("answer"); // what the click must bring
        QTest::newRow("\"...\" at 435") << 435 << 1008 << "folder chooser";
        QTest::newRow("\"...\" at 630") << 630 << 1008 << "folder chooser";
        QTest::newRow("\"...\" at 700") << 700 << 1008 << "folder chooser";
        QTest::newRow("output folder edit at 435") << 435 << 1007 << "focus";
        QTest::newRow("output folder edit at 700") << 700 << 1007 << "focus";
        QTest::newRow("Add over the grown list at 700") << 700 << 1000 << "file chooser";
    }

    void clickReachesTheControl()
    {
        QFETCH(int, height);
        QFETCH(int, id);
        QFETCH(QString, answer);
        const QString ini = m_sandbox.programFolder() + "option.ini";
        // Rows share the sandbox's program folder, so the file of the row before goes first.
        QFile::remove(ini);
        ProfileFile::writeText(ini, "Status", "Height", QString::number(height));
        ScriptedShell shell(m_sandbox.programFolder());
        auto dlg = std::make_unique<CClipmillDlg>(shell);
        dlg->OnInitDialog();
        dlg->move(40, 30);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
        dlg->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(dlg.get()));

        QWidget* target = dlg->control(id);
        QVERIFY(target && target->isVisible());
        // Screen coordinates, as xdotool takes them; they hold only once the window has been moved
        // and shown.
        const QPoint at = target->mapToGlobal(target->rect().center());
        QProcess pointer;
        // --sync holds the click back until the pointer has arrived.
        pointer.start(QStringLiteral(REEL_XDOTOOL), {"mousemove", "--sync", QString::number(at.x()),
                                                     QString::number(at.y()), "click", "1"});
        QVERIFY(pointer.waitForFinished(kBoundMs));
        QCOMPARE(pointer.exitCode(), 0);

        // A finished xdotool has only sent the click. The dialog handles it in the event loop,
        // which these polling checks keep running.
        if (answer == "folder chooser")
            QTRY_COMPARE_WITH_TIMEOUT(shell.folderTitles, QStringList{"Choose Folder:"}, kBoundMs);
        else if (answer == "file chooser")
            QTRY_COMPARE_WITH_TIMEOUT(shell.fileFilters.size(), 1, kBoundMs);
        else
            QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), target, kBoundMs);
        QVERIFY(dlg->isVisible());
        dlg->hide();
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestRealPointer, QApplication)
#include "tst_RealPointer.moc"
