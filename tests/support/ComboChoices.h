// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QStringList>
#include <QTest>

// A drop-down list as a user reads it and picks from it.

inline QStringList entriesOf(const QComboBox* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->itemText(i));
    return entries;
}

// Picks the entry as a click on it does: the list tells its owner it was activated.
inline void chooseEntry(QComboBox* list, int index)
{
    QVERIFY(index < list->count());
    list->setCurrentIndex(index);
    Q_EMIT list->activated(index);
}
