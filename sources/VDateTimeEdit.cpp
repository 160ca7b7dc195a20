// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/VDateTimeEdit.h"

#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QStyle>
#include <QToolButton>

namespace
{
// Shared by the right text margin and the arrow geometry, so the text stays clear of the buttons.
constexpr int kSpinArrowWidth = 13;
}

// The text stays empty until attach() or SetDateTime() writes the first value.
VDateTimeEdit::VDateTimeEdit(QWidget* parent)
    : QLineEdit(parent), m_spinUp(makeSpinArrow(Qt::UpArrow, tr("Step up"), +1)),
      m_spinDown(makeSpinArrow(Qt::DownArrow, tr("Step down"), -1))
{
    setAcceptDrops(false);
    setTextMargins(0, 0, kSpinArrowWidth, 0);
}

QToolButton* VDateTimeEdit::makeSpinArrow(Qt::ArrowType arrow, const QString& name, int delta)
{
    auto* button = new QToolButton(this);
    button->setArrowType(arrow);
    button->setAccessibleName(name);
    button->setFocusPolicy(Qt::NoFocus); // the field keeps its caret and focus
    button->setAutoRepeat(true);
    button->setCursor(Qt::ArrowCursor);
    // With auto-repeat on, clicked fires again and again while the arrow is held, so holding it
    // keeps stepping.
    connect(button, &QToolButton::clicked, this, [this, delta] { step(delta); });
    return button;
}

void VDateTimeEdit::placeSpinArrows()
{
    // The arrows share the height inside the frame, and the lower one takes the odd pixel: an
    // inner height of 21 gives 10 and 11.
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int inner = height() - 2 * frame;
    const int x = width() - frame - kSpinArrowWidth;
    m_spinUp->setGeometry(x, frame, kSpinArrowWidth, inner / 2);
    m_spinDown->setGeometry(x, frame + inner / 2, kSpinArrowWidth, inner - inner / 2);
}

// Everything is copied from the placeholder before it is deleted, so the caller's pointer dangles
// afterwards. The new parent comes first because the geometry is relative to it and tab order
// needs both widgets in one window.
void VDateTimeEdit::attach(QLineEdit* placeholder)
{
    QWidget* dialog = placeholder->parentWidget();
    setParent(dialog);
    setGeometry(placeholder->geometry());
    setObjectName(placeholder->objectName());
    const QList<QByteArray> names = placeholder->dynamicPropertyNames();
    for (const QByteArray& name : names)
        setProperty(name.constData(), placeholder->property(name.constData()));
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (label->buddy() == placeholder)
            label->setBuddy(this);
    }
    QWidget::setTabOrder(placeholder, this);
    // setParent() hides the widget. isHidden() is asked rather than isVisible(), which would be
    // false for every child of a dialog not yet shown.
    setVisible(!placeholder->isHidden());
    delete placeholder;
    SetDateTime(makeDateTime(currentDateTimeParts()));
}

int VDateTimeEdit::caret() const
{
    // With a selection the caret counts as behind its last character, whichever way it was
    // selected.
    return hasSelectedText() ? selectionEnd() : cursorPosition();
}

void VDateTimeEdit::SetDateTime(const DateTimeValue& value)
{
    // setText() moves the cursor to the end, so the caret is saved before it and put back after.
    const int p = caret();
    setText(m_mask.textOf(value));
    setCursorPosition(p);
    // Queued, so listeners run from the event loop after the caller has finished, and not at all
    // if the field is destroyed first.
    QMetaObject::invokeMethod(
        this, [this] { Q_EMIT dateTimeEdited(1); }, Qt::QueuedConnection);
}

DateTimeValue VDateTimeEdit::GetDateTime(const QString& text) const
{
    return m_mask.valueOf(text, currentDateTimeParts());
}

void VDateTimeEdit::SetSeconds(int seconds)
{
    setSelection(6, 1); // the first digit of the seconds: the caret ends behind it
    // The mask shows no date; a real day is given only so that the value counts as valid. 3725
    // seconds become 1, 2 and 5, shown as 01:02:05.
    SetDateTime(makeDateTime({1899, 12, 30, seconds / 3600, seconds % 3600 / 60, seconds % 60}));
}

int VDateTimeEdit::GetSeconds() const
{
    return m_mask.secondsOf(text(), currentDateTimeParts());
}

void VDateTimeEdit::typeCharacter(QChar c)
{
    const int p = caret();
    if (c >= u'0' && c <= u'9') {
        if (const auto value = m_mask.typedDigit(text(), p, c, currentDateTimeParts()))
            SetDateTime(*value);
    }
    // Moves on from the caret saved at the start even when the character was no digit or the digit
    // was refused.
    setCursorPosition(m_mask.caretAfterTyping(p, text().size()));
}

bool VDateTimeEdit::step(int delta)
{
    const int p = caret();
    if (!m_mask.stepsAt(p))
        return false;
    if (const auto value = m_mask.stepped(text(), p, delta, currentDateTimeParts()))
        SetDateTime(*value);
    // True even when the step gave no valid value, so that the key is used up and does not reach
    // QLineEdit.
    return true;
}

void VDateTimeEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (step(event->key() == Qt::Key_Up ? +1 : -1))
            return;
        break;
    case Qt::Key_Insert:
    case Qt::Key_Delete:
        return; // neither deletes, nor cuts, copies or pastes with Shift or Ctrl
    case Qt::Key_Backspace:
        setCursorPosition(caretAfterBackspace(caret()));
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        break; // caret moves and the dialog's own keys
    default:
        // Every typed character, the control characters of cut, copy, paste and undo
        // included, goes through the typing rule; nothing reaches the editor.
        if (event->text().isEmpty() || event->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) {
            // Left to the parent widget, so Alt shortcuts of the dialog still work.
            event->ignore();
            return;
        }
        for (QChar c : event->text())
            typeCharacter(c);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void VDateTimeEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Only committed text counts; the text still being composed is not passed to QLineEdit and so
    // never shows.
    for (QChar c : event->commitString())
        typeCharacter(c);
    event->accept();
}

void VDateTimeEdit::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept(); // no menu: it would offer cut, paste, delete and undo
}

void VDateTimeEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // QLineEdit pastes the selection on the release of the middle button, not on its press.
    if (event->button() == Qt::MiddleButton) {
        event->accept(); // no paste of the selection clipboard
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void VDateTimeEdit::dragEnterEvent(QDragEnterEvent* event)
{
    event->ignore();
}

void VDateTimeEdit::dragMoveEvent(QDragMoveEvent* event)
{
    event->ignore();
}

void VDateTimeEdit::dropEvent(QDropEvent* event)
{
    event->ignore();
}

void VDateTimeEdit::resizeEvent(QResizeEvent* event)
{
    // No layout manages the arrows, so they are placed again at each change of size.
    QLineEdit::resizeEvent(event);
    placeSpinArrows();
}
