// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/FittingComboBox.h"

#include <QFontInfo>
#include <QStyleOptionComboBox>
#include <QStylePainter>

namespace
{

constexpr int kSmallestPixelSize = 9;

} // namespace

int FittingComboBox::entryRoom() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // The style draws the entry one pixel in from either side of its field.
    return style()
               ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this)
               .width() -
           2;
}

// Every entry whole at this font, measured as the closed box cuts it.
bool FittingComboBox::entriesFit(const QFont& font, int room) const
{
    const QFontMetrics metrics(font);
    for (int i = 0; i < count(); ++i) {
        if (metrics.elidedText(itemText(i), Qt::ElideRight, room) != itemText(i))
            return false;
    }
    return true;
}

void FittingComboBox::fitEntries()
{
    setFont(QFont()); // the dialog's font, inherited
    const int room = entryRoom();
    QFont font = this->font();
    if (entriesFit(font, room))
        return;
    for (int size = QFontInfo(font).pixelSize() - 1; size >= kSmallestPixelSize; --size) {
        font.setPixelSize(size);
        if (entriesFit(font, room)) {
            setFont(font);
            return;
        }
    }
}

QString FittingComboBox::shownText(int index) const
{
    return fontMetrics().elidedText(itemText(index), Qt::ElideRight, entryRoom());
}

void FittingComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    painter.setPen(palette().color(QPalette::Text));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    option.currentText = shownText(currentIndex());
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
