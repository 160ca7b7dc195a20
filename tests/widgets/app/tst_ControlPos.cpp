// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ControlPos.h"
#include "resources/DialogBuilder.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QTest>

// Anchoring on a small window: 400 x 300 when attached, one child per kind of anchor.
class TestControlPos : public QObject
{
    Q_OBJECT

public:
    explicit TestControlPos(TestSandbox&) {}

private:
    // One fresh window for each use. The children belong to parent, and layout is declared after
    // it, so it goes first on destruction while the widgets it refers to still exist.
    struct Window {
        QWidget parent;
        QWidget* grow;      // 12: widens and grows taller
        QWidget* down;      // 2: moves down
        QWidget* downWiden; // 6: moves down and widens
        QWidget* downRight; // 3: moves right and down
        QWidget* right;     // 1: moves right
        QWidget* fixed;     // not registered
        CControlPos layout;

        Window()
        {
            // The size must be set before AttachParent below, which takes it as the reference that
            // growth is measured from.
            parent.resize(400, 300);
            auto child = [this](QRect r) {
                auto* w = new QWidget(&parent);
                w->setGeometry(r);
                return w;
            };
            grow = child({10, 10, 380, 150});
            down = child({10, 200, 60, 20});
            downWiden = child({10, 230, 300, 20});
            downRight = child({320, 230, 70, 20});
            right = child({320, 170, 70, 20});
            fixed = child({10, 170, 60, 20});
            layout.AttachParent(&parent);
            // The flags are bits: MOVE_X 1, MOVE_Y 2, SIZE_X 4 and SIZE_Y 8, so this control has
            // 12.
            layout.AddControl(grow, CControlPos::ANCHOR_SIZE_X | CControlPos::ANCHOR_SIZE_Y);
            layout.AddControl(down, CControlPos::ANCHOR_MOVE_Y);
            layout.AddControl(downWiden, CControlPos::ANCHOR_MOVE_Y | CControlPos::ANCHOR_SIZE_X);
            layout.AddControl(downRight, CControlPos::ANCHOR_MOVE_X | CControlPos::ANCHOR_MOVE_Y);
            layout.AddControl(right, CControlPos::ANCHOR_MOVE_X);
        }

        void resizeTo(int w, int h)
        {
            parent.resize(w, h);
            // The resize alone moves no child; the layout goes by the parent's new size, so this
            // has to come second.
            layout.MoveControls();
        }

        QList<QRect> places() const
        {
            return {grow->geometry(),      down->geometry(),  downWiden->geometry(),
                    downRight->geometry(), right->geometry(), fixed->geometry()};
        }
    };

private Q_SLOTS:
    // The window resized to each size in turn; the places after the last.
    void growth_data()
    {
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<QList<QRect>>("expected");
        // The places the constructor sets; sizes at or below 400 x 300 must give these exactly.
        const QList<QRect> reference{{10, 10, 380, 150}, {10, 200, 60, 20},  {10, 230, 300, 20},
                                     {320, 230, 70, 20}, {320, 170, 70, 20}, {10, 170, 60, 20}};
        // 80 wider and 120 taller: grow becomes 380 + 80 by 150 + 120, and downWiden moves to 230
        // + 120 and widens to 300 + 80.
        const QList<QRect> at480x420{{10, 10, 460, 270}, {10, 320, 60, 20},  {10, 350, 380, 20},
                                     {400, 350, 70, 20}, {400, 170, 70, 20}, {10, 170, 60, 20}};
        QTest::newRow("same size") << QList<QSize>{{400, 300}} << reference;
        // A loss of size counts as no growth, so nothing shrinks below its first place or size.
        QTest::newRow("smaller in both directions") << QList<QSize>{{200, 100}} << reference;
        QTest::newRow("100 taller")
            << QList<QSize>{{400, 400}}
            << QList<QRect>{{10, 10, 380, 250}, {10, 300, 60, 20},  {10, 330, 300, 20},
                            {320, 330, 70, 20}, {320, 170, 70, 20}, {10, 170, 60, 20}};
        QTest::newRow("50 wider") << QList<QSize>{{450, 300}}
                                  << QList<QRect>{{10, 10, 430, 150}, {10, 200, 60, 20},
                                                  {10, 230, 350, 20}, {370, 230, 70, 20},
                                                  {370, 170, 70, 20}, {10, 170, 60, 20}};
        // Each direction is limited on its own: 30 wider counts, 200 lower counts as 0.
        QTest::newRow("wider but lower than the reference counts only the width")
            << QList<QSize>{{430, 100}}
            << QList<QRect>{{10, 10, 410, 150}, {10, 200, 60, 20},  {10, 230, 330, 20},
                            {350, 230, 70, 20}, {350, 170, 70, 20}, {10, 170, 60, 20}};
        // 50 above the reference in height, below it in width.
        QTest::newRow("shrinking counts only down to the reference")
            << QList<QSize>{{500, 500}, {300, 350}}
            << QList<QRect>{{10, 10, 380, 200}, {10, 250, 60, 20},  {10, 280, 300, 20},
                            {320, 280, 70, 20}, {320, 170, 70, 20}, {10, 170, 60, 20}};
        // A minimised window has a 0 x 0 client area.
        QTest::newRow("minimised") << QList<QSize>{{480, 420}, {0, 0}} << reference;
        // Growth counts from the reference and not from the last size, so passing through 0 x 0
        // leaves no trace in the places.
        QTest::newRow("restored after minimised")
            << QList<QSize>{{480, 420}, {0, 0}, {480, 420}} << at480x420;
        // Growth applied twice would make the first child 540 wide instead of 460.
        QTest::newRow("a second pass without change moves nothing")
            << QList<QSize>{{480, 420}, {480, 420}} << at480x420;
    }

    void growth()
    {
        QFETCH(QList<QSize>, sizes);
        QFETCH(QList<QRect>, expected);
        Window w;
        // The sizes are gone through on one window, so what an earlier pass left behind shows in
        // the result.
        for (const QSize& size : sizes)
            w.resizeTo(size.width(), size.height());
        QCOMPARE(w.places(), expected);
    }

    void nothingWithoutParent()
    {
        QWidget parent;
        parent.resize(100, 100);
        auto* child = new QWidget(&parent);
        child->setGeometry(5, 5, 10, 10);
        CControlPos layout;
        QVERIFY(!layout.AddControl(child, CControlPos::ANCHOR_MOVE_X));
        QCOMPARE(layout.entryCount(), 0);
        parent.resize(300, 300);
        // Both calls must return without a parent to measure, and the child keeps its place
        // although its window grew.
        layout.MoveControls();
        layout.RecordParentSize();
        QCOMPARE(child->geometry(), QRect(5, 5, 10, 10));
    }

    void addControlById()
    {
        QWidget dialog;
        const DialogTemplate t{
            1,
            "t",
            100,
            60,
            {{1001, ControlKind::PushButton, "B", 10, 10, 20, 10, true, kNoControlId, {}}}};
        createControls(&dialog, t);
        CControlPos layout;
        QVERIFY(!layout.AddControl(1001, CControlPos::ANCHOR_MOVE_X)); // no parent yet
        layout.AttachParent(&dialog);
        QVERIFY(layout.AddControl(1001, CControlPos::ANCHOR_MOVE_X));
        QVERIFY(!layout.AddControl(4242, CControlPos::ANCHOR_MOVE_X));
        QCOMPARE(layout.entryCount(), 1);
        // 10, 10, 20 x 10 dialog units.
        QCOMPARE(control(&dialog, 1001)->geometry(), QRect(15, 16, 30, 17));
        // The dialog's own pixel width is not assumed, just 30 added to it; the button moves from
        // 15 to 45.
        dialog.resize(dialog.width() + 30, dialog.height());
        layout.MoveControls();
        QCOMPARE(control(&dialog, 1001)->geometry(), QRect(45, 16, 30, 17));
        layout.RemoveAllControls();
        QCOMPARE(layout.entryCount(), 0);
    }

    void deletedControlIsSkipped()
    {
        Window w;
        // Deleting the widget leaves its entry to the layout, which has to notice that the widget
        // is gone and go on.
        delete w.down;
        // places() would use this pointer, so the test reads grow alone.
        w.down = nullptr;
        w.resizeTo(400, 400);
        QCOMPARE(w.grow->geometry(), QRect(10, 10, 380, 250));
    }
};

REEL_TEST_MAIN(TestControlPos, QApplication)
#include "tst_ControlPos.moc"
