// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Empties the folder open at descriptor, which it closes.
void removeContents(int descriptor)
{
    DIR* dir = ::fdopendir(descriptor);
    // A descriptor that fdopendir refuses still belongs to this function, so it is closed here. A
    // failed open arrives as -1 and ends here too, leaving nothing to empty.
    if (!dir) {
        ::close(descriptor);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        // Flag 0 removes plain files, links and sockets at once; a folder makes the call fail and
        // goes on to the steps below.
        if (::unlinkat(::dirfd(dir), name, 0) == 0)
            continue;
        // A folder a test locked opens again.
        [[maybe_unused]] const bool unlocked = ::fchmodat(::dirfd(dir), name, 0700, 0) == 0;
        // O_NOFOLLOW refuses a link in the last part of the name, so the descent stays inside the
        // sandbox.
        const int sub =
            ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub >= 0)
            removeContents(sub);
        ::unlinkat(::dirfd(dir), name, AT_REMOVEDIR);
    }
    ::closedir(dir);
}

} // namespace

TestSandbox::~TestSandbox()
{
    // This body runs before m_root is destroyed, so QTemporaryDir finds its folder already
    // emptied.
    removeContents(
        ::open(QFile::encodeName(root()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

TestSandbox::TestSandbox() : m_root(QDir::tempPath() + QStringLiteral("/reeltest-XXXXXX"))
{
    QDir root(m_root.path());
    root.mkpath(QStringLiteral("home/Documents"));
    root.mkpath(QStringLiteral("home/.config"));
    root.mkpath(QStringLiteral("program"));
    root.mkpath(QStringLiteral("runtime"));
    root.mkpath(QStringLiteral("tmp"));
    QFile::setPermissions(runtimeFolder(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(home()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home() + QStringLiteral("/.config")));
    // Only the name is set: unlike home/.config, this folder is not made here.
    qputenv("XDG_STATE_HOME", QFile::encodeName(home() + QStringLiteral("/.local/state")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder()));
    // m_root was placed by the temporary path in force before this line, so only later temporary
    // files land in the sandbox's own tmp.
    qputenv("TMPDIR", QFile::encodeName(m_root.path() + QStringLiteral("/tmp")));
}

QString TestSandbox::home() const
{
    return m_root.path() + QStringLiteral("/home");
}

QString TestSandbox::programFolder() const
{
    return m_root.path() + QStringLiteral("/program/");
}

QString TestSandbox::documentsFolder() const
{
    return home() + QStringLiteral("/Documents/");
}

QString TestSandbox::runtimeFolder() const
{
    return m_root.path() + QStringLiteral("/runtime");
}
