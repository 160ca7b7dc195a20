// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <sys/stat.h>

// A file the engine opened once and keeps open for the run, so that what it checked is what
// the encoder gets: the encoder reaches this very file through its descriptor's name
// (/proc/self/fd/N), whatever is put at the path meanwhile. Opening never waits on a pipe.
class OpenedFile
{
public:
    OpenedFile() = default;
    ~OpenedFile();
    OpenedFile(OpenedFile&& other) noexcept;
    OpenedFile& operator=(OpenedFile&& other) noexcept;
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;

    // Opens path for reading; a final link is followed only with followLink. False with
    // *why set when it cannot be opened.
    bool open(const QString& path, bool followLink, QString* why);
    // Opens name inside folder: the folder itself opened once, not through a link at its end,
    // and name in it not through a link either.
    bool openIn(const QString& folder, const QString& name, QString* why);
    // Takes over an open descriptor; shownPath names it in messages.
    bool adopt(int fd, const QString& shownPath, QString* why);
    // The same open file under a descriptor of its own; not open when none is left.
    OpenedFile duplicate() const;

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    const struct stat& status() const { return m_status; }
    bool isRegular() const { return S_ISREG(m_status.st_mode); }
    // The name under which a child process of the engine opens this file.
    QByteArray descriptorPath() const;
    // True when path names this same file now.
    bool isSameFileAs(const QString& path) const;

private:
    int m_fd = -1;
    struct stat m_status {
    };
};
