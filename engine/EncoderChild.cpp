#include "engine/EncoderChild.h"

#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace EncoderChild
{

void bindToEngine(QProcess& process, const QList<int>& passedDescriptors)
{
    const pid_t engine = ::getpid();
    const std::vector<int> passed(passedDescriptors.begin(), passedDescriptors.end());
    // Runs in the child between fork and exec: system calls only.
    process.setChildProcessModifier([engine, passed] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The engine may have died before the line above took hold.
        if (::getppid() != engine)
            ::_exit(127);
        for (int fd : passed)
            ::fcntl(fd, F_SETFD, 0);
    });
}

} // namespace EncoderChild
