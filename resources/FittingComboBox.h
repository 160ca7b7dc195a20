// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

// A drop-down list of a template that keeps the template's width and still shows its
// closed entry whole: at the dialog's font when the widest entry fits, else at the largest
// smaller pixel size (down to a readable floor) at which it does, else at the dialog's font
// with the entry cut short by "…". The open list shows every entry whole.
class FittingComboBox : public QComboBox
{
    Q_OBJECT

public:
    using QComboBox::QComboBox;

    // Chooses the font for the entries the list holds now; after every refill.
    void fitEntries();
    // The entry at index as the closed box shows it.
    QString shownText(int index) const;
    // The width the closed box gives its entry.
    int entryRoom() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool entriesFit(const QFont& font, int room) const;
};
