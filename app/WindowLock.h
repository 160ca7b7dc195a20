// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Which window is the user's: the file "window.lock" in the user's state folder, locked by the
// running window for as long as its process lives (the kernel lets go when it ends, however it
// ends) and naming where that window listens. A cleaner of the runtime or temporary folders
// never reaches it, so a second window cannot come up beside a running one.
class WindowLock
{
public:
    enum class Take {
        Taken,    // this process now runs the user's window
        Held,     // a live window holds it
        Unusable, // the state folder or the file cannot be used: nothing to agree on
    };

    WindowLock() = default;
    ~WindowLock();
    WindowLock(const WindowLock&) = delete;
    WindowLock& operator=(const WindowLock&) = delete;

    // The file lies in folder (ending in a separator).
    Take take(const QString& folder);
    // The holder names its endpoint; false when the name could not be written.
    bool publish(const QByteArray& endpoint);
    // The endpoint the holder named, read fresh; empty while it names none yet.
    QByteArray endpoint() const;

private:
    int m_fd = -1;
};
