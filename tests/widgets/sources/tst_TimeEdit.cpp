// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/ControlIds.h"
#include "resources/DialogBuilder.h"
#include "sources/VDateTimeEdit.h"
#include "tests/support/TestSandbox.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

namespace
{
// The digits 1 to 6 each appear once, so a change at the wrong position cannot go unnoticed.
constexpr int k123456 = 12 * 3600 + 34 * 60 + 56;

QTestEventList keys(const QString& typed)
{
    QTestEventList events;
    events.addKeyClicks(typed);
    return events;
}

QTestEventList key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTestEventList events;
    events.addKeyClick(k, modifiers);
    return events;
}

// Takes the first list by value and appends copies of the second list's events, so several kinds
// of key input fit into one table cell.
QTestEventList operator+(QTestEventList a, const QTestEventList& b)
{
    for (const QTestEvent* event : b)
        a.append(event->clone()); // the list owns its events
    return a;
}

// Finds an arrow by its accessible name, since both are tool buttons of the same type. Returns
// null if none matches, which the caller checks.
QToolButton* spinArrow(const VDateTimeEdit& edit, const QString& name)
{
    const QList<QToolButton*> buttons = edit.findChildren<QToolButton*>();
    for (QToolButton* b : buttons) {
        if (b->accessibleName() == name)
            return b;
    }
    return nullptr;
}
} // namespace

// The field is driven as the user drives it: key events into the real widget.
class TestTimeEdit : public QObject
{
    Q_OBJECT

public:
    explicit TestTimeEdit(TestSandbox&) {}

private:
    QWidget m_parent;
    // Created in init() as a child of m_parent and deleted in cleanup(). Deleting a child also
    // detaches it from its parent, so the parent does not delete it a second time.
    VDateTimeEdit* m_edit = nullptr;

    // Shows seconds with the caret at a position and forgets the notifications so far.
    void prepare(int seconds, int caret)
    {
        // SetSeconds() moves the caret and posts a notification of its own. The caret is therefore
        // set after it, and events are processed here so that a spy attached later starts from
        // zero.
        m_edit->SetSeconds(seconds);
        m_edit->setCursorPosition(caret);
        QCoreApplication::processEvents();
    }

private Q_SLOTS:
    void init()
    {
        m_edit = new VDateTimeEdit(&m_parent);
        m_edit->resize(89, 21);
        // A valid time that differs from the tested ones: if any paste got through, the text would
        // turn into ones.
        QGuiApplication::clipboard()->setText(QStringLiteral("11:11:11"));
    }
    void cleanup() { delete m_edit; }

    // Each row gives the starting seconds and caret, the keys, and then the expected text, caret
    // and number of notifications. The last one separates keys that write a digit or step a field
    // from keys that only move.
    void editsByKeys_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QTestEventList>("events");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caretAfter");
        QTest::addColumn<int>("notifications");

        const int s = k123456;
        // The 0 gives 02:34:56 with the caret at 1; the 5 gives 05:34:56 and jumps past the colon
        // to 3. Each digit counts as one edit.
        QTest::newRow("digits overwrite, caret skips colon")
            << s << 0 << keys("05") << "05:34:56" << 3 << 2;
        // The limit applies to the whole two-digit field: a 7 in front of the 4 would make 74, so
        // the field becomes 59.
        QTest::newRow("74 minutes read as 59") << s << 3 << keys("7") << "12:59:56" << 4 << 1;
        QTest::newRow("92 hours read as 23") << s << 0 << keys("9") << "23:34:56" << 1 << 1;
        // A 9 after the 2 makes 29, which falls back to 23. The typed digit differs from the 3 it
        // replaces, so a notification is posted although the text ends up the same; retyping the
        // same digit, as in the next row, posts none.
        QTest::newRow("limit gives the same text, still notifies")
            << 23 * 3600 + 34 * 60 + 56 << 1 << keys("9") << "23:34:56" << 3 << 1;
        QTest::newRow("digit already there only moves")
            << s << 0 << keys("1") << "12:34:56" << 1 << 0;
        QTest::newRow("digit on a colon only moves") << s << 2 << keys("5") << "12:34:56" << 3 << 0;
        QTest::newRow("letter moves over the colon") << s << 1 << keys("a") << "12:34:56" << 3 << 0;
        // The blank goes from 3 to 4. The full stop would go to 5, but that is the colon, so it
        // ends at 6.
        QTest::newRow("blank and punctuation move") << s << 3 << keys(" .") << "12:34:56" << 6 << 0;
        QTest::newRow("ampersand moves right like any character")
            << s << 4 << keys("&") << "12:34:56" << 6 << 0;
        QTest::newRow("letter at the end stays") << s << 8 << keys("x") << "12:34:56" << 8 << 0;
        QTest::newRow("digit at the end stays") << s << 8 << keys("5") << "12:34:56" << 8 << 0;
        QTest::newRow("backspace only moves left")
            << s << 5 << key(Qt::Key_Backspace) << "12:34:56" << 4 << 0;
        QTest::newRow("backspace at the start")
            << s << 0 << key(Qt::Key_Backspace) << "12:34:56" << 0 << 0;
        QTest::newRow("delete ignored") << s << 5 << key(Qt::Key_Delete) << "12:34:56" << 5 << 0;
        QTest::newRow("insert ignored") << s << 5 << key(Qt::Key_Insert) << "12:34:56" << 5 << 0;
        // Shift+Right first selects one character, so that there would be something to cut.
        QTest::newRow("shift+delete cuts nothing")
            << s << 0
            << key(Qt::Key_Right, Qt::ShiftModifier) + key(Qt::Key_Delete, Qt::ShiftModifier)
            << "12:34:56" << 1 << 0;
        QTest::newRow("shift+insert pastes nothing")
            << s << 5 << key(Qt::Key_Insert, Qt::ShiftModifier) << "12:34:56" << 5 << 0;
        // The shortcut behaves like an ordinary letter: nothing is pasted, and the caret moves one
        // place, from 3 to 4.
        QTest::newRow("ctrl+v pastes nothing")
            << s << 3 << key(Qt::Key_V, Qt::ControlModifier) << "12:34:56" << 4 << 0;
        // Shift+Right leaves the caret at 1 with the first digit selected. The X then moves it
        // past the colon to 3 and the text stays whole.
        QTest::newRow("ctrl+x cuts nothing")
            << s << 0 << key(Qt::Key_Right, Qt::ShiftModifier) + key(Qt::Key_X, Qt::ControlModifier)
            << "12:34:56" << 3 << 0;
        // The typed 0 stays and remains the only notification. The Z merely moves the caret from 1
        // over the colon to 3.
        QTest::newRow("ctrl+z undoes nothing")
            << s << 0 << keys("0") + key(Qt::Key_Z, Qt::ControlModifier) << "02:34:56" << 3 << 1;
        // Fields wrap on their own and carry nothing over: 59 s steps up to 0 and the minutes do
        // not become 1.
        QTest::newRow("up wraps seconds, minutes stay")
            << 59 << 7 << key(Qt::Key_Up) << "00:00:00" << 7 << 1;
        QTest::newRow("down wraps hours") << 0 << 0 << key(Qt::Key_Down) << "23:00:00" << 0 << 1;
        // A caret on a colon belongs to the field on its left, and one behind the last digit to
        // the seconds, as the next row shows.
        QTest::newRow("up on a colon steps the field before")
            << s << 2 << key(Qt::Key_Up) << "13:34:56" << 2 << 1;
        QTest::newRow("down at the end steps seconds")
            << s << 8 << key(Qt::Key_Down) << "12:34:55" << 8 << 1;
        QTest::newRow("up on minutes")
            << s << 3 << key(Qt::Key_Up) + key(Qt::Key_Up) << "12:36:56" << 3 << 2;
        QTest::newRow("left, home and end move")
            << s << 5 << key(Qt::Key_Left) + key(Qt::Key_Left) << "12:34:56" << 3 << 0;
        QTest::newRow("home") << s << 5 << key(Qt::Key_Home) << "12:34:56" << 0 << 0;
        QTest::newRow("end") << s << 5 << key(Qt::Key_End) << "12:34:56" << 8 << 0;
        // Shift+Home leaves the caret at 0 with positions 0 to 4 selected. The 9 is written at 4,
        // the end of the selection, turning 34 into 39, and the caret passes the colon to 6.
        QTest::newRow("with a selection the digit goes to its end")
            << s << 4 << key(Qt::Key_Home, Qt::ShiftModifier) + keys("9") << "12:39:56" << 6 << 1;
    }
    void editsByKeys()
    {
        QFETCH(int, seconds);
        QFETCH(int, caret);
        QFETCH(QTestEventList, events);
        QFETCH(QString, text);
        QFETCH(int, caretAfter);
        QFETCH(int, notifications);

        prepare(seconds, caret);
        // Attached after prepare(), so only notifications caused by the keys are counted.
        QSignalSpy spy(m_edit, &VDateTimeEdit::dateTimeEdited);
        events.simulate(m_edit);
        QCOMPARE(spy.count(), 0); // posted, not sent
        QCoreApplication::processEvents();
        QCOMPARE(m_edit->text(), text);
        QCOMPARE(m_edit->cursorPosition(), caretAfter);
        QCOMPARE(spy.count(), notifications);
        for (const QList<QVariant>& args : std::as_const(spy))
            QCOMPARE(args.value(0).toInt(), 1);
    }

    // The field covers 0 to 86399 s. Values outside that range show as 00:00:00 and read back as
    // 0; they are not wrapped, or 90000 would show as 01:00:00.
    void showsAndReadsSeconds_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("readBack");
        QTest::newRow("zero") << 0 << "00:00:00" << 0;
        QTest::newRow("3725") << 3725 << "01:02:05" << 3725;
        QTest::newRow("last second of a day") << 86399 << "23:59:59" << 86399;
        QTest::newRow("a whole day cannot show") << 86400 << "00:00:00" << 0;
        QTest::newRow("25 hours cannot show") << 90000 << "00:00:00" << 0;
        QTest::newRow("negative cannot show") << -1 << "00:00:00" << 0;
    }
    void showsAndReadsSeconds()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QFETCH(int, readBack);
        // Starts from a time other than zero, so that an expected 00:00:00 must have been written
        // and cannot be left over.
        prepare(k123456, 0);
        QSignalSpy spy(m_edit, &VDateTimeEdit::dateTimeEdited);
        m_edit->SetSeconds(seconds);
        QCOMPARE(m_edit->text(), text);
        QCOMPARE(m_edit->GetSeconds(), readBack);
        // Position 7 is the last digit of the seconds, so the arrow keys step the seconds right
        // after a value has been set.
        QCOMPARE(m_edit->cursorPosition(), 7);
        QVERIFY(!m_edit->hasSelectedText());
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
    }

    void unreadableTextStaysAndReadsZero()
    {
        prepare(0, 0);
        // setText() goes around the key handling, which is the way this test gets a text that no
        // typing could produce.
        m_edit->setText(QStringLiteral("ab:00:00"));
        m_edit->setCursorPosition(4);
        QSignalSpy spy(m_edit, &VDateTimeEdit::dateTimeEdited);
        QTest::keyClick(m_edit, Qt::Key_Up);
        QTest::keyClicks(m_edit, QStringLiteral("5"));
        QCoreApplication::processEvents();
        QCOMPARE(m_edit->text(), QStringLiteral("ab:00:00"));
        // The 5 was not written but still moved the caret from 4 over the colon to 6, as any
        // character does.
        QCOMPARE(m_edit->cursorPosition(), 6);
        QCOMPARE(m_edit->GetSeconds(), 0);
        // GetSeconds() returns 0 both for an unreadable text and for a real 00:00:00; the valid
        // flag tells them apart.
        QVERIFY(!m_edit->GetDateTime(m_edit->text()).valid);
        QCOMPARE(spy.count(), 0);
    }

    void spinArrowsStepTheFieldAtTheCaret()
    {
        prepare(k123456, 4);
        QSignalSpy spy(m_edit, &VDateTimeEdit::dateTimeEdited);
        QToolButton* up = spinArrow(*m_edit, QStringLiteral("Step up"));
        QToolButton* down = spinArrow(*m_edit, QStringLiteral("Step down"));
        QVERIFY(up && down);
        // The arrows must not take the focus, so that clicking them leaves the user in the field.
        QCOMPARE(up->focusPolicy(), Qt::NoFocus);
        up->click();
        QCOMPARE(m_edit->text(), QStringLiteral("12:35:56"));
        // One step up and two down take the minutes from 34 to 35 and then to 33. The caret stays
        // at 4 throughout, so each click finds the same field.
        down->click();
        down->click();
        QCOMPARE(m_edit->text(), QStringLiteral("12:33:56"));
        QCOMPARE(m_edit->cursorPosition(), 4);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 3);
    }

    void opensNoContextMenu()
    {
        prepare(k123456, 0);
        bool menuShown = false;
        // A context menu normally runs its own event loop inside sendEvent(). The timer would fire
        // in that loop, note the popup and close it, so the test could not hang there. Without a
        // menu it fires in processEvents() below.
        QTimer::singleShot(0, this, [&menuShown] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                menuShown = true;
                popup->close();
            }
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                                m_edit->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(m_edit, &event);
        QCoreApplication::processEvents();
        QVERIFY(!menuShown);
        // An ignored event would travel on to the parent widget, which could then open a menu of
        // its own.
        QVERIFY(event.isAccepted());
    }

    void dropsAndInputMethodChangeNothingButByTheRules()
    {
        prepare(k123456, 0);
        QVERIFY(!m_edit->acceptDrops());
        QMimeData mime;
        mime.setText(QStringLiteral("99"));
        // Sent straight to the field, so even a drop that arrives despite acceptDrops() being off
        // must leave the text alone.
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_edit, &drop);
        QCOMPARE(m_edit->text(), QStringLiteral("12:34:56"));

        QInputMethodEvent commit;
        // Committed text follows the same rules as keys: the 0 overwrites the 1 and the x only
        // moves, taking the caret from 1 over the colon to 3.
        commit.setCommitString(QStringLiteral("0x"));
        QApplication::sendEvent(m_edit, &commit);
        QCOMPARE(m_edit->text(), QStringLiteral("02:34:56"));
        QCOMPARE(m_edit->cursorPosition(), 3);
    }

    void attachTakesThePlaceOfTheEditAndShowsTheTimeOfDay()
    {
        QWidget dialog;
        createControls(&dialog, trimVideoTemplate());
        auto* placeholder = qobject_cast<QLineEdit*>(control(&dialog, ControlId::kTrimStart));
        QVERIFY(placeholder);
        // Read before attach(), because the new field is expected to take over exactly this place.
        const QRect place = placeholder->geometry();
        // Declared after the dialog and therefore destroyed before it. It removes itself from its
        // new parent, so the dialog never tries to delete an object on the stack.
        VDateTimeEdit edit;

        // The field takes the time at some moment inside attach(), so clock readings on both sides
        // give the bounds for the check at the end.
        const QTime before = QTime::currentTime();
        edit.attach(placeholder);
        const QTime after = QTime::currentTime();

        QCOMPARE(control(&dialog, ControlId::kTrimStart), &edit);
        QCOMPARE(edit.parentWidget(), &dialog);
        QCOMPARE(edit.geometry(), place);
        QVERIFY(!edit.isHidden());
        bool named = false;
        // A label's shortcut moves the focus to its buddy, so the label that belonged to the
        // placeholder has to point at the new field.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            named = named || label->buddy() == &edit;
        QVERIFY(named);

        const QTime shown = QTime::fromString(edit.text(), QStringLiteral("hh:mm:ss"));
        QVERIFY2(shown.isValid(), qPrintable(edit.text()));
        // The text has whole seconds only, so the lower bound drops its milliseconds: with before
        // at 10:00:05.400, a shown 10:00:05 is still right.
        if (before <= after) // not across midnight
            QVERIFY(shown >= QTime(before.hour(), before.minute(), before.second()) &&
                    shown <= after);
    }
};

REEL_TEST_MAIN(TestTimeEdit, QApplication)
#include "tst_TimeEdit.moc"
