// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "batch/ReaderWorker.h"

#include "batch/MediaReader.h"
#include "batch/ReaderMessages.h"

extern "C" {
#include <libavutil/log.h>
}

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <malloc.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ReaderWorker
{
namespace
{

using namespace ReaderMessages;

// What a copying child says before its answer: its source is read, and the copying, bound
// as a reading through, starts.
constexpr char kCopying = '+';
// What a held copy says once its source is read: it waits for its go, unbound, since the
// program bounds the wait and may cancel it.
constexpr char kHeld = '=';
// The go the worker gives a held child, which waits for nothing else.
constexpr int kGoSignal = SIGUSR1;

struct Child {
    quint32 id = 0;
    Work work = Work::Probe;
    pid_t pid = -1;
    int pipe = -1;
    qint64 deadlineMs = 0;
    int boundMs = 0;
    bool cancelled = false;
    bool copying = false;
    bool held = false; // waiting for its go
    bool go = false;   // the go came
    QByteArray said;
};

qint64 nowMs()
{
    timespec t = {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += n;
    }
}

// A request and the descriptor that came with it (an output to copy into), or -1.
std::optional<Request> receive(int socket, int* passed, bool* closed)
{
    *passed = -1;
    *closed = false;
    QByteArray bytes(kMaxBytes, Qt::Uninitialized);
    iovec part{bytes.data(), size_t(bytes.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr message = {};
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t n;
    do {
        n = recvmsg(socket, &message, MSG_CMSG_CLOEXEC);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        *closed = n == 0 || errno != EAGAIN;
        return std::nullopt;
    }
    for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_RIGHTS)
            memcpy(passed, CMSG_DATA(c), sizeof(int));
    }
    bytes.truncate(n);
    return parseRequest(bytes);
}

void answer(int socket, const Answer& a)
{
    const QByteArray bytes = answerBytes(a).left(kMaxBytes);
    while (send(socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) < 0 &&
           errno == EINTR) {
    }
}

// What a child's reading of one file takes on its heap at most, about: an FLV demuxer's
// context alone is 2 MB, and a decoder's first frames of a 640x360 stream a few more.
constexpr size_t kChildHeapBytes = 8 << 20;
constexpr uintptr_t kHugePageBytes = 2 << 20;

uintptr_t alignedDown(uintptr_t at, uintptr_t size)
{
    return at & ~(size - 1);
}

// A forked child would take a page fault for each new page the libraries zero or fill, each
// costing more than the work on that page: its heap is made ready in one call instead, in
// huge pages where the system gives them, and large blocks come from it and stay in it once
// freed.
void prepareHeap()
{
    mallopt(M_MMAP_THRESHOLD, int(2 * kChildHeapBytes));
    mallopt(M_TRIM_THRESHOLD, int(4 * kChildHeapBytes));
    const size_t size = kChildHeapBytes + kHugePageBytes;
    void* block = malloc(size);
    if (!block)
        return;
    const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    const uintptr_t first = alignedDown(uintptr_t(block) + page - 1, page);
    const uintptr_t hugeFirst = alignedDown(uintptr_t(block) + kHugePageBytes - 1, kHugePageBytes);
    const uintptr_t end = alignedDown(uintptr_t(block) + size, kHugePageBytes);
    // An older kernel, or one without huge pages, leaves the pages to their faults.
    madvise(reinterpret_cast<void*>(hugeFirst), end - hugeFirst, MADV_HUGEPAGE);
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
    free(block);
}

// The child's whole life: one file read, one answer written, then gone.
[[noreturn]] void readOne(const Request& request, int output, int answerPipe)
{
    prctl(PR_SET_NAME, kChildName);
    av_log_set_level(AV_LOG_QUIET);
    prepareHeap();
    MediaReader::Outcome outcome;
    // By its bytes, as the folder walk found it, for reading only; without waiting on a
    // pipe's writer, since only a regular file is read. An output being checked is read
    // through its claim's file, whatever its name holds meanwhile.
    const QByteArray path = request.work == Work::Read && output >= 0
                                ? "/proc/self/fd/" + QByteArray::number(output)
                                : request.path;
    const int source = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    struct stat st = {};
    if (source < 0) {
        writeAll(answerPipe, 'o' + QByteArray::number(errno));
        _exit(0);
    } else if (fstat(source, &st) != 0 || !S_ISREG(st.st_mode)) {
        writeAll(answerPipe, "n");
        _exit(0);
    }
    fcntl(source, F_SETFL, fcntl(source, F_GETFL) & ~O_NONBLOCK);
    if (request.work == Work::Probe) {
        outcome = MediaReader::probe(source);
    } else if (request.work == Work::Read) {
        outcome = MediaReader::read(source);
    } else if (output >= 0) {
        const bool held = request.work == Work::HeldCopy;
        outcome = MediaReader::copy(
            source, "/proc/self/fd/" + QByteArray::number(output), [answerPipe, held] {
                if (held) {
                    // Blocked before it is asked for, so that an early go waits as pending.
                    sigset_t go;
                    sigemptyset(&go);
                    sigaddset(&go, kGoSignal);
                    sigprocmask(SIG_BLOCK, &go, nullptr);
                    writeAll(answerPipe, QByteArray(1, kHeld));
                    while (sigwaitinfo(&go, nullptr) < 0 && errno == EINTR) {
                    }
                }
                writeAll(answerPipe, QByteArray(1, kCopying));
            });
    } else {
        outcome.text = "no output to copy into";
    }
    writeAll(answerPipe, char(outcome.ending) + outcome.text);
    _exit(0);
}

// The child's end as an answer.
Answer ending(const Child& child, int status)
{
    Answer a;
    a.id = child.id;
    a.copying = child.copying;
    if (child.cancelled) {
        a.ending = Ending::Cancelled;
    } else if (WIFSIGNALED(status)) {
        a.ending = Ending::Signalled;
        a.number = WTERMSIG(status);
    } else if (!child.said.isEmpty() && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        a.ending = Ending(child.said.at(0));
        if (a.ending == Ending::NotOpened)
            a.number = child.said.mid(1).toInt();
        else
            a.text = child.said.mid(1);
    } else {
        a.ending = Ending::Failed;
        a.text = "the reader ended without an answer";
    }
    return a;
}

void reap(Child& child, int socket)
{
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(child.pipe);
    answer(socket, ending(child, status));
}

// The stages a child tells before its answer, each once and in order, and only those its
// work has: a held copy's wait, then a copy's copying. Any other byte begins the answer.
void takeStages(Child& child)
{
    const bool copies = child.work == Work::Copy || child.work == Work::HeldCopy;
    while (!child.said.isEmpty() && !child.copying) {
        const char stage = child.said.at(0);
        if (stage == kHeld && child.work == Work::HeldCopy && !child.held) {
            child.held = true;
            child.deadlineMs = std::numeric_limits<qint64>::max();
            if (child.go)
                kill(child.pid, kGoSignal);
        } else if (stage == kCopying && copies) {
            child.copying = true;
            child.boundMs = kReadThroughBoundMs;
            child.deadlineMs = nowMs() + kReadThroughBoundMs;
        } else {
            return;
        }
        child.said.remove(0, 1);
    }
}

void startChild(const Request& request, int output, QList<Child>& children, int socket)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        answer(socket, {request.id, Ending::Failed, 0, QByteArray(strerror(errno))});
        return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(ends[0]);
        ::close(socket);
        for (const Child& other : std::as_const(children))
            ::close(other.pipe);
        // The reader's end is the child's end too.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        readOne(request, output, ends[1]);
    }
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        answer(socket, {request.id, Ending::Failed, 0, QByteArray(strerror(errno))});
        return;
    }
    Child child;
    child.id = request.id;
    child.work = request.work;
    child.pid = pid;
    child.pipe = ends[0];
    child.boundMs = request.boundMs;
    child.deadlineMs = nowMs() + request.boundMs;
    children.append(child);
}

} // namespace

int start()
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0) {
        const int error = errno;
        ::close(ends[0]);
        ::close(ends[1]);
        errno = error;
        return -1;
    }
    if (pid == 0) {
        ::close(ends[0]);
        prctl(PR_SET_NAME, kWorkerName);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Nobody waits on the program's output for the reader's sake.
        if (const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC); null >= 0) {
            dup2(null, STDIN_FILENO);
            dup2(null, STDOUT_FILENO);
        }
        serve(ends[1]);
        _exit(0);
    }
    ::close(ends[1]);
    return ends[0];
}

void serve(int socket)
{
    QList<Child> children;
    for (;;) {
        QList<pollfd> watched{{socket, POLLIN, 0}};
        qint64 wait = -1;
        const qint64 now = nowMs();
        for (const Child& child : std::as_const(children)) {
            watched.append({child.pipe, POLLIN, 0});
            const qint64 left = qMax<qint64>(0, child.deadlineMs - now);
            wait = wait < 0 ? left : qMin(wait, left);
        }
        if (poll(watched.data(), nfds_t(watched.size()), int(qMin<qint64>(wait, 60000))) < 0 &&
            errno != EINTR)
            break;
        // Children first: a pipe at its end means that child is over.
        for (qsizetype i = children.size() - 1; i >= 0; --i) {
            Child& child = children[i];
            if (watched.at(i + 1).revents) {
                char chunk[4096];
                const ssize_t n = ::read(child.pipe, chunk, sizeof chunk);
                if (n > 0) {
                    child.said.append(chunk, n);
                    takeStages(child);
                    continue;
                }
                if (n < 0 && errno == EINTR)
                    continue;
                reap(child, socket);
                children.removeAt(i);
            } else if (nowMs() >= child.deadlineMs) {
                kill(child.pid, SIGKILL);
                int status = 0;
                while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
                }
                ::close(child.pipe);
                Answer a{child.id, Ending::TimedOut, child.boundMs, QByteArray(), child.copying};
                if (child.cancelled)
                    a.ending = Ending::Cancelled;
                answer(socket, a);
                children.removeAt(i);
            }
        }
        if (watched.at(0).revents) {
            int passed = -1;
            bool closed = false;
            const std::optional<Request> request = receive(socket, &passed, &closed);
            if (closed)
                break;
            if (request && request->work == Work::Cancel) {
                for (Child& child : children) {
                    if (child.id == request->id) {
                        child.cancelled = true;
                        kill(child.pid, SIGKILL);
                    }
                }
            } else if (request && request->work == Work::Go) {
                for (Child& child : children) {
                    if (child.id != request->id || child.go)
                        continue;
                    child.go = true;
                    if (child.held)
                        kill(child.pid, kGoSignal);
                }
            } else if (request) {
                startChild(*request, passed, children, socket);
            }
            if (passed >= 0)
                ::close(passed);
        }
    }
    for (const Child& child : std::as_const(children)) {
        kill(child.pid, SIGKILL);
        waitpid(child.pid, nullptr, 0);
    }
}

} // namespace ReaderWorker
