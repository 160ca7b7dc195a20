// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillDlg.h"
#include "app/StatusCellDelegate.h"
#include "run/BatchModel.h"
#include "sources/SourceColumns.h"
#include "tests/support/BatchRows.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QHeaderView>
#include <QTest>
#include <QTreeView>

// The "Status" cell while a row converts: a bar of the row's share behind the text "NN%",
// which stays as it is; other texts are drawn as usual.
class TestStatusCell : public QObject
{
    Q_OBJECT
public:
    explicit TestStatusCell(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private Q_SLOTS:
    void percentOfTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("percent"); // -1: no bar
        QTest::newRow("0%") << "0%" << 0;
        QTest::newRow("42%") << "42%" << 42;
        QTest::newRow("100%") << "100%" << 100;
        QTest::newRow("past the end is full") << "250%" << 100;
        QTest::newRow("Ready") << "Ready" << -1;
        QTest::newRow("Done") << "Done" << -1;
        QTest::newRow("a lone sign") << "%" << -1;
        QTest::newRow("negative") << "-5%" << -1;
        QTest::newRow("blank before the sign") << "5 %" << -1;
    }
    void percentOfTheText()
    {
        QFETCH(QString, text);
        QFETCH(int, percent);
        QCOMPARE(StatusCellDelegate::percentOf(text).value_or(-1), percent);
    }

    void barBehindThePercentage()
    {
        ScriptedShell shell(m_sandbox.programFolder());
        CClipmillDlg dlg(shell);
        dlg.OnInitDialog();
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QStringList statuses{"Ready", "100%", "50%", "0%", "Done"};
        BatchModel& batch = dlg.run().model();
        for (int r = 0; r < statuses.size(); ++r)
            BatchRows::listSource(dlg, "/v/clip.flv", 10, 0, 10);
        batch.setProgress(1, 100);
        batch.setProgress(2, 50);
        batch.setProgress(3, 0);
        batch.setState(4, BatchModel::State::Done);
        QTreeView* list = BatchRows::fileList(dlg);
        const QImage shown = list->viewport()->grab().toImage();
        // A pixel of row r at a share of the Status cell's width, halfway down.
        const auto pixel = [&](int r, double share) {
            const QRect cell = list->visualRect(list->model()->index(r, kFilePath));
            const int left = list->header()->sectionViewportPosition(kFileStatus);
            const int width = list->header()->sectionSize(kFileStatus);
            return shown.pixel(left + int(width * share), cell.center().y());
        };
        // The bar's colour is the highlight's; off the bar the cell is the list's own.
        const auto onBar = [&](int r, double share) {
            const QColor colour(pixel(r, share));
            return colour.blue() > colour.red() + 40;
        };
        QVERIFY(onBar(1, 0.9));  // full
        QVERIFY(!onBar(0, 0.9)); // "Ready": no bar
        QVERIFY(onBar(2, 0.45)); // half: filled at its left,
        QVERIFY(!onBar(2, 0.9)); // not at its right
        QVERIFY(!onBar(3, 0.45));
        QCOMPARE(pixel(4, 0.9), pixel(0, 0.9)); // "Done" as "Ready"
        for (int r = 0; r < statuses.size(); ++r)
            QCOMPARE(BatchRows::cell(list, r, kFileStatus), statuses[r]);
    }

private:
    TestSandbox& m_sandbox;
};

REEL_TEST_MAIN(TestStatusCell, QApplication)
#include "tst_StatusCell.moc"
