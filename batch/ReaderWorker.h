// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reader of a batch: a process of its own, forked before the program starts any thread,
// with FFmpeg's libraries loaded once for the whole run. For each request it forks a child
// that reads that one file and answers; a child that crashes, aborts or passes its bound
// fails that file alone. It ends, and ends its children, when the program's end of the
// socket closes.
namespace ReaderWorker
{

// What the per-file children are shown as, for ps and for the tests.
inline constexpr char kWorkerName[] = "batch-reader";
inline constexpr char kChildName[] = "batch-reading";

// Forks the reader; returns the program's end of its socket (close-on-exec), or -1 with
// errno set. Call only while the process has one thread.
int start();

// The reader's loop on its end of the socket; returns once the socket closes.
void serve(int socket);

} // namespace ReaderWorker
