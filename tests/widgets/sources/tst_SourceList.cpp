// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillDlg.h"
#include "resources/DialogBuilder.h"
#include "sources/RangeDialog.h"
#include "sources/SourceColumns.h"
#include "tests/support/BatchRows.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

namespace
{
using BatchRows::column;
using BatchRows::rowCells;
using BatchRows::rowCount;

// Dereferences the cast directly, so it may only be used in callbacks where the dialog on screen
// is the trim dialog.
CRangeDialog& trimDialog(QDialog& d)
{
    return *qobject_cast<CRangeDialog*>(&d);
}

void click(QDialog& d, int id)
{
    qobject_cast<QPushButton*>(control(&d, id))->click();
}
} // namespace

// The two tables stay index-aligned through every list operation, and only the data
// table's text forms reach the readers.
class TestSourceList : public QObject
{
    Q_OBJECT

public:
    explicit TestSourceList(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;
    // The window is built on a reference to the shell, so the shell has to exist first and go
    // last. The declaration order and cleanup() both keep to this.
    std::unique_ptr<ScriptedShell> m_shell;
    std::unique_ptr<CClipmillDlg> m_dlg;
    // Counts the dialogs opened through the callbacks that increment it. One test object serves
    // all test functions, so init() sets it back to 0.
    int m_dialogsRun = 0;

    QTreeView* files() const { return BatchRows::fileList(*m_dlg); }
    QTreeView* data() const { return BatchRows::dataTable(*m_dlg); }

    // Listed files as the probe leaves them: "/v/<name>.flv" with the given lengths.
    void listFiles(const QList<QPair<QString, int>>& sources)
    {
        // A range from 0 to the full duration is how an untrimmed file is stored.
        for (const auto& [name, duration] : sources)
            BatchRows::listSource(*m_dlg, "/v/" + name + ".flv", duration, 0, duration);
    }

    // A pending path has a row in the data table only, with its other three cells empty, until a
    // probe fills it in.
    void addPending(const QString& path) { BatchRows::addPending(*m_dlg, path); }

    // A click as the mouse gives it, on a button of the window.
    void clickButton(int id) { QTest::mouseClick(m_dlg->control(id), Qt::LeftButton); }
    void doubleClickList()
    {
        // Item views receive mouse input on their viewport, so the event goes there and not to the
        // view itself.
        QTest::mouseDClick(files()->viewport(), Qt::LeftButton, {}, QPoint(5, 60));
    }

    // A batch of the listed files, its engine started but silent.
    void startSilentBatch()
    {
        // Folder and size are filled in before Convert is clicked, so that the batch has what it
        // needs to start.
        m_dlg->control<QLineEdit>(ControlId::kOutputFolder)->setText(m_sandbox.root());
        m_dlg->control<QLineEdit>(ControlId::kWidth)->setText(QStringLiteral("320"));
        m_dlg->control<QLineEdit>(ControlId::kHeight)->setText(QStringLiteral("240"));
        clickButton(ControlId::kConvert);
        QVERIFY(m_dlg->run().batch().m_bConverting);
    }

    // Selects the rows one after another in the given order, which lets a test select a lower row
    // before an upper one.
    void select(std::initializer_list<int> rows)
    {
        for (int r : rows)
            BatchRows::select(files(), r);
    }

private Q_SLOTS:
    void init()
    {
        // A stand-in for the encoder image: the window puts its work copy in place before
        // an engine starts.
        QFile image(m_sandbox.programFolder() + "mp22.dll");
        // init() runs before each test function while the sandbox folder stays the same, so the
        // file is written only the first time.
        if (!image.exists() && image.open(QIODevice::WriteOnly))
            image.write("stand-in for the encoder image\n");
        m_shell = std::make_unique<ScriptedShell>(m_sandbox.programFolder());
        // Returning true makes the start count as successful. As no answer follows, a batch stays
        // in its converting state until it is stopped, and added files stay pending.
        m_shell->onStart = [](const QString&, qint64*) {
            return true;
        }; // an engine that never answers
        m_dialogsRun = 0;
        m_dlg = std::make_unique<CClipmillDlg>(*m_shell);
    }
    void cleanup()
    {
        // The window goes first because it still refers to the shell.
        m_dlg.reset();
        m_shell.reset();
    }

    void addAppendsPendingPathsOnly()
    {
        listFiles({{"listed", 5}});
        // The third choice is already listed. It is appended again all the same, so duplicates are
        // allowed.
        m_shell->fileChoices << QStringList{"/v/b.flv", "/v/a one.flv", "/v/listed.flv"};
        clickButton(ControlId::kAdd);
        QCOMPARE(m_shell->fileFilters, QList<QStringList>{{"Flv Files (*.flv)"}});
        QCOMPARE(column(data(), kDataPath),
                 QStringList({"/v/listed.flv", "/v/b.flv", "/v/a one.flv", "/v/listed.flv"}));
        // The list keeps its single row while the data table has four: paths appear in the list
        // only after probing, and the silent engine never gets that far.
        QCOMPARE(rowCount(files()), 1);
        QCOMPARE(rowCells(data(), 1), QStringList({"/v/b.flv", "", "", ""}));
    }

    // The chooser starts in the home folder, then where the last Add picked its files; a
    // cancelled one changes nothing.
    void addStartsWhereTheLastAddPicked()
    {
        m_shell->onStart = [](const QString&, qint64*) {
            return false;
        }; // each probe fails at once
        m_shell->fileChoices << QStringList{m_sandbox.root() + "/clips/a.flv"} << QStringList{}
                             << QStringList{"/v/b.flv"};
        // Four clicks meet three queued choices. The last click finds none left and acts as a
        // cancel, but it still records the folder the chooser was opened in, which is how the
        // effect of the third choice becomes visible.
        for (int i = 0; i < 4; ++i) {
            clickButton(ControlId::kAdd);
            // The next click only counts once Add is enabled again, after the failed probe has
            // been dealt with.
            QTRY_VERIFY_WITH_TIMEOUT(m_dlg->control(ControlId::kAdd)->isEnabled(), 10000);
        }
        // The third entry repeats the second because the cancelled chooser in between must not
        // move the starting folder.
        QCOMPARE(m_shell->fileFolders, (QStringList{QDir::homePath(), m_sandbox.root() + "/clips",
                                                    m_sandbox.root() + "/clips", "/v"}));
        // Shows that the home folder used above is the sandbox's own, so the result does not
        // depend on the account running the test.
        QCOMPARE(QDir::homePath(), m_sandbox.home());
    }

    void cancelledAddAddsNothing()
    {
        // No choice is queued, which the scripted shell treats as a cancelled chooser.
        clickButton(ControlId::kAdd);
        QCOMPARE(m_shell->fileFilters.size(), 1);
        QCOMPARE(rowCount(data()), 0);
        QVERIFY(m_shell->startedPrograms.isEmpty());
        QVERIFY(m_dlg->control(ControlId::kAdd)->isEnabled());
    }

    void removeDeletesTheSelectedRowsOfBoth()
    {
        listFiles({{"a", 10}, {"b", 20}, {"c", 30}, {"d", 40}, {"e", 50}});
        clickButton(ControlId::kRemove); // nothing selected: nothing happens
        QCOMPARE(rowCount(files()), 5);
        // Two rows that are not adjacent expose index shifts: deleting row 1 first would move "d"
        // from 3 to 2, and a second delete at 3 would then hit "e".
        select({3, 1});
        clickButton(ControlId::kRemove);
        QCOMPARE(column(files(), kFilePath), QStringList({"/v/a.flv", "/v/c.flv", "/v/e.flv"}));
        QCOMPARE(column(files(), kFileDuration), QStringList({"00:00:10", "00:00:30", "00:00:50"}));
        QCOMPARE(column(data(), kDataPath), column(files(), kFilePath));
        // The data table keeps plain seconds where the list shows hh:mm:ss, so "30" here matches
        // "00:00:30" there.
        QCOMPARE(column(data(), kDataDuration), QStringList({"10", "30", "50"}));
        QVERIFY(m_shell->boxes.isEmpty());
    }

    void clearEmptiesBoth()
    {
        listFiles({{"a", 10}, {"b", 20}});
        // This row exists in the data table alone, so clearing only as many rows as the list shows
        // would leave one behind.
        addPending("/v/pending.flv");
        clickButton(ControlId::kClear);
        QCOMPARE(rowCount(files()), 0);
        QCOMPARE(rowCount(data()), 0);
        // The columns have to survive, since clearing removes the rows and not the layout of the
        // list.
        QCOMPARE(files()->model()->columnCount(), 5);
    }

    void editTrimsTheUpperSelectedRowInBothTables()
    {
        listFiles({{"a", 100}, {"b", 7200}, {"c", 300}});
        addPending("/v/pending.flv");
        // The lower row is selected first, so the test fails if the edit goes by the order of
        // selection instead of by position.
        select({2, 1});
        QStringList seen;
        m_shell->onDialog = [&seen](QDialog& d) {
            CRangeDialog& trim = trimDialog(d);
            seen << trim.m_strFile << trim.m_editStart.text() << trim.m_editEnd.text();
            // 65 s and 3600 s come back below as 00:01:05 and 01:00:00 in the list, and as plain
            // 65 and 3600 in the data table.
            trim.m_editStart.SetSeconds(65);
            trim.m_editEnd.SetSeconds(3600);
            click(d, ControlId::kOk);
            return d.result();
        };
        clickButton(ControlId::kEdit);
        QCOMPARE(seen, QStringList({"/v/b.flv", "00:00:00", "02:00:00"}));
        QCOMPARE(rowCells(files(), 1),
                 QStringList({"/v/b.flv", "02:00:00", "00:01:05", "01:00:00", "Ready"}));
        QCOMPARE(rowCells(data(), 1), QStringList({"/v/b.flv", "7200", "65", "3600"}));
        // The neighbours, including the pending row without a list entry, must stay as they were;
        // a shifted index would show up here.
        QCOMPARE(rowCells(data(), 2), QStringList({"/v/c.flv", "300", "0", "300"}));
        QCOMPARE(rowCells(data(), 3), QStringList({"/v/pending.flv", "", "", ""}));
    }

    void trimmedBackToTheWholeFileCountsAsUntrimmed()
    {
        listFiles({{"a", 7200}});
        m_dlg->run().model().setTrim(0, 65, 3600);
        select({0});
        QStringList seen;
        m_shell->onDialog = [&seen](QDialog& d) {
            seen << trimDialog(d).m_editStart.text() << trimDialog(d).m_editEnd.text();
            click(d, ControlId::kTrimAll);
            click(d, ControlId::kOk);
            return d.result();
        };
        clickButton(ControlId::kEdit);
        QCOMPARE(seen, QStringList({"00:01:05", "01:00:00"}));
        QCOMPARE(BatchRows::cell(data(), 0, kDataStart), QStringLiteral("0"));
        // There is no separate flag to check: a start of 0 together with an end equal to the
        // duration is what makes a file untrimmed.
        QCOMPARE(BatchRows::cell(data(), 0, kDataEnd), BatchRows::cell(data(), 0, kDataDuration));
        QCOMPARE(BatchRows::cell(files(), 0, kFileEnd), QStringLiteral("02:00:00"));
    }

    void leavingWithoutOkKeepsTheRow_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("Cancel") << 0;
        QTest::newRow("Escape") << 1;
        QTest::newRow("close") << 2;
    }
    void leavingWithoutOkKeepsTheRow()
    {
        QFETCH(int, way);
        listFiles({{"a", 600}});
        m_dlg->run().model().setTrim(0, 10, 20);
        select({0});
        m_shell->onDialog = [way](QDialog& d) {
            d.show();
            // Both fields are changed before leaving, so a range wrongly taken over would read 1
            // to 500 instead of 10 to 20.
            trimDialog(d).m_editStart.SetSeconds(1);
            trimDialog(d).m_editEnd.SetSeconds(500);
            if (way == 0)
                click(d, ControlId::kCancel);
            else if (way == 1)
                QTest::keyClick(&trimDialog(d).m_editEnd, Qt::Key_Escape);
            else
                d.close();
            // A dialog that is still visible reports -1, which is neither Accepted nor Rejected.
            return d.isVisible() ? -1 : d.result();
        };
        clickButton(ControlId::kEdit);
        QCOMPARE(rowCells(data(), 0), QStringList({"/v/a.flv", "600", "10", "20"}));
        QCOMPARE(rowCells(files(), 0),
                 QStringList({"/v/a.flv", "00:10:00", "00:00:10", "00:00:20", "Ready"}));
    }

    void editWithoutSelectionWarns()
    {
        // The comma operator counts the call and then yields Rejected, so an opened dialog is
        // noticed without changing a row.
        m_shell->onDialog = [this](QDialog&) { return ++m_dialogsRun, int(QDialog::Rejected); };
        clickButton(ControlId::kEdit); // empty list: nothing at all
        QVERIFY(m_shell->boxes.isEmpty());
        listFiles({{"a", 10}});
        clickButton(ControlId::kEdit);
        doubleClickList();
        // One box comes from the Edit button and one from the double click; both ways in give the
        // same warning.
        QCOMPARE(m_shell->boxes.size(), 2);
        for (const ScriptedShell::Box& box : std::as_const(m_shell->boxes)) {
            QCOMPARE(box.text, QStringLiteral("Please select a file"));
            QCOMPARE(box.caption, QStringLiteral("Warning"));
            QCOMPARE(box.icon, QMessageBox::Warning);
            QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        QCOMPARE(m_dialogsRun, 0);
    }

    void doubleClickEditsUnlessConverting()
    {
        m_shell->onDialog = [this](QDialog&) { return ++m_dialogsRun, int(QDialog::Rejected); };
        listFiles({{"a", 10}});
        select({0});
        // The silent engine holds the batch in its converting state for as long as the double
        // clicks below need it.
        startSilentBatch();
        doubleClickList();
        doubleClickList();
        QCOMPARE(m_dialogsRun, 0);
        // Without a selection a double click normally warns. During a batch even that has to stay
        // away, which is why the boxes are checked next.
        BatchRows::select(files(), 0, false);
        doubleClickList();
        QVERIFY(m_shell->boxes.isEmpty());

        clickButton(ControlId::kConvert); // Stop; the silent engine lets the bound pass
        QTRY_VERIFY_WITH_TIMEOUT(!m_dlg->run().batch().m_bConverting, 10000);
        // The row was deselected above and needs selecting again. The dialog now opens, which
        // shows that only the batch had blocked it.
        select({0});
        doubleClickList();
        QCOMPARE(m_dialogsRun, 1);
    }
};

REEL_TEST_MAIN(TestSourceList, QApplication)
#include "tst_SourceList.moc"
