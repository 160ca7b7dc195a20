// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>

// The live windows that run the work copy of one work folder. Each holds a shared lock on the
// folder itself while it lives; writing the copy anew at start-up and removing it on closing
// take that lock alone, so no window replaces or removes a copy another live window runs,
// whatever brought two windows up. The kernel lets go of a window's part when its process
// ends, however it ends.
class WorkCopyUsers
{
public:
    explicit WorkCopyUsers(const QString& workFolder);
    ~WorkCopyUsers();
    WorkCopyUsers(const WorkCopyUsers&) = delete;
    WorkCopyUsers& operator=(const WorkCopyUsers&) = delete;

    // This window begins to use the copy; first runs before, while no other window uses it
    // and none can begin to. True when first ran.
    bool join(const std::function<void()>& first);
    // This window is done with the copy; last runs when no other window uses it, and none
    // can begin to meanwhile. True when last ran; a later call does nothing.
    bool leave(const std::function<void()>& last);

private:
    int m_fd = -1;
    bool m_left = false;
};
