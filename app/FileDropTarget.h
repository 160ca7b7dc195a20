// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>
#include <functional>

class QMimeData;
class QWidget;

// Lets files be dropped on a widget: local files only (folders and other places are left
// out), and only while accepting() holds; anything else is refused as the drag enters.
class FileDropTarget : public QObject
{
    Q_OBJECT

public:
    FileDropTarget(QWidget* target, std::function<bool()> accepting);

    // The local files a drag carries, in its order, with the platform's separators.
    static QStringList localFiles(const QMimeData* data);

Q_SIGNALS:
    void filesDropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_accepting;
};
