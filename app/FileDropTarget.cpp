// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FileDropTarget.h"

#include "contract/NativeName.h"
#include "contract/NativePath.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

// Takes over a widget's drag and drop events through an event filter and passes dropped files on
// by signal. Enter, move and drop apply the same test: accepting() holds and localFiles finds at
// least one path. The object is a child of the widget and is deleted with it.
FileDropTarget::FileDropTarget(QWidget* target, std::function<bool()> accepting)
    : QObject(target), m_accepting(std::move(accepting))
{
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

QStringList FileDropTarget::localFiles(const QMimeData* data)
{
    QStringList paths;
    if (!data)
        return paths;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        // The file system's bytes, which need not be UTF-8.
        const QString path = NativeName::toText(
            QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
        // A drag of one folder and one file yields just the file; a drag of folders alone yields
        // an empty list and is refused.
        if (NativePath::isFolder(path))
            continue;
        paths << QDir::toNativeSeparators(path);
    }
    return paths;
}

bool FileDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        if (m_accepting() && !localFiles(drag->mimeData()).isEmpty())
            drag->acceptProposedAction();
        else
            drag->ignore();
        // True on refusal as well, so the widget's own handlers don't get to answer the drag.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = localFiles(drop->mimeData());
        // Tested again because accepting() may have changed since the drag entered.
        if (!m_accepting() || paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        Q_EMIT filesDropped(paths);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}
