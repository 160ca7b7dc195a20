// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/StatusCellDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionProgressBar>

// Paints a cell in layers when percentOf finds a percentage in its text, and otherwise leaves it
// to the base class. The style draws every layer, so the bar follows the look of the view.
void StatusCellDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const std::optional<int> percent = percentOf(item.text);
    if (!percent) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    const QWidget* view = item.widget;
    QStyle* style = view ? view->style() : QApplication::style();

    // The cell's background and selection, then the bar, then the text over it.
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &item, painter, view);
    QStyleOptionProgressBar bar;
    bar.palette = item.palette;
    bar.direction = item.direction;
    bar.fontMetrics = item.fontMetrics;
    bar.rect = item.rect.adjusted(1, 1, -1, -1);
    bar.state = QStyle::State_Enabled | QStyle::State_Horizontal;
    bar.minimum = 0;
    bar.maximum = 100;
    bar.progress = *percent;
    bar.textVisible = false;
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, view);

    // The item is drawn a second time for its text; with selection, hover and background brush
    // left on, its panel could cover the bar.
    item.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver);
    item.backgroundBrush = Qt::NoBrush;
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
}

std::optional<int> StatusCellDelegate::percentOf(const QString& text)
{
    // Nine digits at most keep toInt within range: 999999999 still fits an int.
    static const QRegularExpression percentText(QStringLiteral("^(\\d{1,9})%$"));
    const QRegularExpressionMatch match = percentText.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // "42%" gives 42 and "250%" gives 100, while "12.5%" and "-5%" do not match at all.
    return qMin(match.captured(1).toInt(), 100);
}
