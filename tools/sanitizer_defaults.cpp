// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
// Linked into every program of a sanitizer build, so that the defaults hold whatever
// environment a test starts the program in.

// The session bus library keeps one buffer until the process ends; so does the Wayland
// client library for the objects of a window that Qt's Wayland plugin drops at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libdbus-1.so\n"
           "leak:libwayland-client.so\n";
}

// What was suppressed is no finding: a program that says nothing on its error output keeps
// saying nothing.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1";
}
