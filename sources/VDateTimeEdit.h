// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sources/TimeMask.h"

#include <QLineEdit>

class QToolButton;

// A masked "hh:mm:ss" field. Its text always shows a whole value: digits overwrite the
// digit under the caret, Up/Down and the spin arrows step the field at the caret, and no
// key, paste, cut or drop ever inserts or deletes a character.
class VDateTimeEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit VDateTimeEdit(QWidget* parent = nullptr);

    // Takes the place of a dialog's plain edit (position, control ID, tab order, label) and
    // shows the time of day.
    void attach(QLineEdit* placeholder);

    void SetDateTime(const DateTimeValue& value);
    DateTimeValue GetDateTime(const QString& text) const;
    void SetSeconds(int seconds);
    int GetSeconds() const;

Q_SIGNALS:
    // Posted after every SetDateTime, always with 1.
    void dateTimeEdited(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int caret() const;
    void typeCharacter(QChar c);
    // Steps the field at the caret; false when the caret lies beyond the mask.
    bool step(int delta);
    QToolButton* makeSpinArrow(Qt::ArrowType arrow, const QString& name, int delta);
    void placeSpinArrows();

    const TimeMask m_mask{QStringLiteral("hh:mm:ss")};
    QToolButton* m_spinUp;
    QToolButton* m_spinDown;
};
