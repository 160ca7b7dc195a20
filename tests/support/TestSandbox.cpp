// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestSandbox.h"

#include <QDir>
#include <QFile>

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
    qputenv("XDG_STATE_HOME", QFile::encodeName(home() + QStringLiteral("/.local/state")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder()));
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
