// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/ControlIds.h"
#include "resources/DialogBuilder.h"
#include "sources/RangeDialog.h"
#include "tests/support/ScriptedShell.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace
{
// Tries label, then line edit, then button. The id must belong to one of these, since the last
// cast is used without a null check.
QString textOf(const QDialog& d, int id)
{
    const QWidget* w = control(&d, id);
    if (auto* label = qobject_cast<const QLabel*>(w))
        return label->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    return qobject_cast<const QAbstractButton*>(w)->text();
}

void click(const QDialog& d, int id)
{
    qobject_cast<QPushButton*>(control(&d, id))->click();
}
} // namespace

class TestRangeDialog : public QObject
{
    Q_OBJECT

public:
    explicit TestRangeDialog(TestSandbox& sandbox) : m_sandbox(sandbox) {}

private:
    TestSandbox& m_sandbox;

private Q_SLOTS:
    void showsTheSourceWhenRun()
    {
        ScriptedShell shell(m_sandbox.programFolder());
        CRangeDialog dlg;
        dlg.m_strFile = QStringLiteral("/videos/<b>clip</b> & one.flv");
        // 205 s is 3 * 60 + 25, hence the "00:03:25" expected for both the length and the end
        // field.
        dlg.m_nDuration = 205;
        dlg.m_nEnd = 205;
        QStringList seen;
        // Runs in place of the modal loop. The texts are collected here, while the dialog is up,
        // and compared after DoModal() has handed back the returned code.
        shell.onDialog = [&seen](QDialog& d) {
            seen << d.windowTitle() << textOf(d, ControlId::kTrimFile)
                 << textOf(d, ControlId::kTrimLength) << textOf(d, ControlId::kTrimStart)
                 << textOf(d, ControlId::kTrimEnd);
            return int(QDialog::Rejected);
        };
        QCOMPARE(dlg.DoModal([&shell](QDialog& modal) { return shell.execDialog(modal); }),
                 int(QDialog::Rejected));
        QCOMPARE(seen, QStringList({"Trim Video", "/videos/<b>clip</b> & one.flv",
                                    "Source Length: 00:03:25", "00:00:00", "00:03:25"}));
        // text() returns the raw string whatever the format, so the comparison above would pass
        // even if the label rendered <b> as markup. Only the format shows that the path is
        // displayed literally.
        QCOMPARE(dlg.m_staticFile->textFormat(), Qt::PlainText);
    }

    void isBuiltFromItsTemplate()
    {
        CRangeDialog dlg;
        // The sizes fit a scale of 6/4 across and 13/8 down: 239 * 1.5 = 358.5 becomes 359, and 97
        // * 1.625 = 157.6 becomes 158.
        QCOMPARE(dlg.size(), QSize(359, 158)); // 239 x 97 dialog units
        QVERIFY(qobject_cast<VDateTimeEdit*>(control(&dlg, ControlId::kTrimStart)) ==
                &dlg.m_editStart);
        QVERIFY(qobject_cast<VDateTimeEdit*>(control(&dlg, ControlId::kTrimEnd)) == &dlg.m_editEnd);
        // The left edge is 97 * 1.5 = 145.5, rounded to 146, and the right edge is 156 * 1.5 =
        // 234, which leaves a width of 88. Rounding 59 * 1.5 by itself would give 89.
        QCOMPARE(control(&dlg, ControlId::kTrimEnd)->geometry(),
                 QRect(146, 109, 88, 21)); // 97, 67, 59 x 13
        QVERIFY(qobject_cast<QPushButton*>(control(&dlg, 1))->isDefault());
        QVERIFY(!qobject_cast<QPushButton*>(control(&dlg, 2))->isDefault());
        QCOMPARE(textOf(dlg, ControlId::kTrimAll), QStringLiteral("All"));
        QVERIFY(dlg.m_staticFile == control(&dlg, ControlId::kTrimFile));
        QVERIFY(dlg.m_staticLength == control(&dlg, ControlId::kTrimLength));

        // Tab order as in the template: OK, Cancel, start, end, All.
        QList<int> tabOrder;
        // The focus chain is a ring through all child widgets, so the walk ends on returning to
        // the dialog. Widgets that Tab skips or that have no control id are left out.
        for (QWidget* w = dlg.nextInFocusChain(); w != &dlg; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && controlId(w) != kNoControlId)
                tabOrder << controlId(w);
        }
        QCOMPARE(tabOrder, QList<int>({1, 2, 1048, 1049, 1050}));
    }

    // The rows pin down one order of corrections: the end is first cut to the source length and
    // raised to at least 1, then a start that is not before the end becomes end - 1. With 600 s,
    // 900 to 1200 becomes 599 to 600.
    void okCorrectsTheRange_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("typedEnd"); // digits typed into the end field from its start
        QTest::addColumn<int>("okStart");
        QTest::addColumn<int>("okEnd");
        QTest::newRow("a valid range stays") << 600 << 65 << 300 << "" << 65 << 300;
        QTest::newRow("end before start") << 600 << 60 << 30 << "" << 29 << 30;
        QTest::newRow("both zero") << 600 << 0 << 0 << "" << 0 << 1;
        QTest::newRow("end beyond the source") << 600 << 0 << 1200 << "" << 0 << 600;
        QTest::newRow("end beyond, start after the cut") << 600 << 900 << 1200 << "" << 599 << 600;
        QTest::newRow("start equal to end") << 600 << 300 << 300 << "" << 299 << 300;
        // The field shows 00:10:00; typing 0, 0, 2 makes it 00:20:00, or 1200 s, which is cut back
        // to 600.
        QTest::newRow("typed end beyond the source") << 600 << 0 << 600 << "002" << 0 << 600;
        // Five digits turn 00:10:00 into 00:00:10. The start of 120 s then lies behind the end and
        // moves to 9.
        QTest::newRow("typed end before start") << 600 << 120 << 600 << "00001" << 9 << 10;
        QTest::newRow("typed end of one second") << 600 << 120 << 600 << "000001" << 0 << 1;
        QTest::newRow("zero-length source") << 0 << 0 << 0 << "" << 0 << 1;
        // The field cannot show 25 hours and reads 00:00:00, so an end nobody touched has to come
        // from the stored value, not from the text.
        QTest::newRow("25 h source left whole") << 90000 << 0 << 90000 << "" << 0 << 90000;
        QTest::newRow("25 h source, typed end") << 90000 << 0 << 90000 << "01" << 0 << 3600;
    }
    void okCorrectsTheRange()
    {
        QFETCH(int, duration);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, typedEnd);
        QFETCH(int, okStart);
        QFETCH(int, okEnd);
        CRangeDialog dlg;
        dlg.m_nDuration = duration;
        dlg.m_nStart = start;
        dlg.m_nEnd = end;
        // Fills the fields from the members set above, so it has to come after them. No modal loop
        // is needed for this.
        dlg.OnInitDialog();
        // Typing overwrites at the caret, so the digits only land as the table describes when it
        // stands at the first position.
        dlg.m_editEnd.setCursorPosition(0);
        QTest::keyClicks(&dlg.m_editEnd, typedEnd);
        click(dlg, 1);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.m_nStart, okStart);
        QCOMPARE(dlg.m_nEnd, okEnd);
    }

    void allSelectsTheWholeSource_data()
    {
        QTest::addColumn<int>("duration");
        QTest::addColumn<QString>("endText");
        QTest::newRow("ten minutes") << 600 << "00:10:00";
        QTest::newRow("25 hours: the field cannot show it") << 90000 << "00:00:00";
    }
    void allSelectsTheWholeSource()
    {
        QFETCH(int, duration);
        QFETCH(QString, endText);
        CRangeDialog dlg;
        dlg.m_nDuration = duration;
        dlg.m_nStart = 65;
        dlg.m_nEnd = 300;
        dlg.OnInitDialog();
        const QString length = duration == 600 ? "00:10:00" : "25:00:00";
        QCOMPARE(textOf(dlg, ControlId::kTrimLength), "Source Length: " + length);
        click(dlg, ControlId::kTrimAll);
        // A result of 0 is also what a fresh dialog holds; OK would have made it Accepted.
        QVERIFY(!dlg.result()); // the dialog stays open
        QCOMPARE(dlg.m_editStart.text(), QStringLiteral("00:00:00"));
        QCOMPARE(dlg.m_editEnd.text(), endText);
        click(dlg, 1);
        QCOMPARE(dlg.m_nStart, 0);
        // For the 25 hour source the end field reads 00:00:00, yet OK must still deliver 90000:
        // the choice of All outlives what the text can express.
        QCOMPARE(dlg.m_nEnd, duration);
    }

    void enterInAFieldIsOk()
    {
        CRangeDialog dlg;
        dlg.m_nDuration = 600;
        // An equal start and end is used on purpose: the start of 299 afterwards proves that Enter
        // went through the correction done by OK and did not merely close the dialog.
        dlg.m_nStart = 300;
        dlg.m_nEnd = 300;
        dlg.OnInitDialog();
        // QDialog passes Enter on to its default button only if that button is visible, so the
        // dialog has to be shown first.
        dlg.show();
        dlg.m_editStart.setFocus();
        QTest::keyClick(&dlg.m_editStart, Qt::Key_Return);
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.m_nStart, 299);
        QCOMPARE(dlg.m_nEnd, 300);
    }
};

REEL_TEST_MAIN(TestRangeDialog, QApplication)
#include "tst_RangeDialog.moc"
