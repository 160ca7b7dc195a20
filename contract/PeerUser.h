// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Who is at the other end of a local stream socket: both channel ends accept only their
// own user, whoever else can reach the socket file (a link of it elsewhere, say).
namespace PeerUser
{

// True when the peer of the connected local socket fd runs as this process's user.
bool isOwnUser(int socketDescriptor);

} // namespace PeerUser
