// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

// Gives a test process its own folders before any Qt object reads them: a home (where
// the documents folder, and so the work folder, lives, and the state folder), a runtime
// folder for the channel sockets, a temporary folder and a program folder for option.ini
// and probe bitmaps.
class TestSandbox
{
public:
    TestSandbox();
    // Removes every file it holds by its bytes and at any depth, which QTemporaryDir cannot.
    ~TestSandbox();

    QString root() const { return m_root.path(); }
    QString home() const;
    QString programFolder() const;   // with a trailing separator
    QString documentsFolder() const; // with a trailing separator
    QString runtimeFolder() const;

private:
    QTemporaryDir m_root;
};

// A QtTest main that sets up the sandbox first; use instead of QTEST_MAIN.
#define REEL_TEST_MAIN(TestClass, AppClass)                                                        \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        TestSandbox sandbox;                                                                       \
        AppClass app(argc, argv);                                                                  \
        TestClass tc(sandbox);                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
