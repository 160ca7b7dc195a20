// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>
#include <optional>

// Draws a "Status" cell: while its row converts, the cell reads "NN%" and a bar of that share
// lies behind the text; every other cell is drawn as usual. The text itself is not changed.
class StatusCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

    // The share a cell text "NN%" stands for, within 0..100; nothing for any other text.
    static std::optional<int> percentOf(const QString& text);
};
