// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "contract/PeerUser.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace PeerUser
{

// Asks the kernel for the credentials it holds for the socket's peer and compares their user id
// with this process's real one; a failed query counts as a foreign user.
bool isOwnUser(int socketDescriptor)
{
#ifdef Q_OS_LINUX
    struct ucred credentials {
    };
    socklen_t size = sizeof credentials;
    if (::getsockopt(socketDescriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return false;
    return credentials.uid == ::getuid();
#else
    Q_UNUSED(socketDescriptor);
    return true;
#endif
}

} // namespace PeerUser
