// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the command line of the window program asks for. It is read before anything needs a
// display, so that help, the version and a refusal answer in a terminal without one.
struct StartRequest {
    enum class Action {
        Run,     // open the window (or hand the files to the running one)
        Help,    // print the help and end
        Version, // print the version and end
        Refuse,  // print the refusal and end with the refusal's exit status
    };
    Action action = Action::Run;
    QStringList files; // absolute paths, in the order given
    QString refusal;   // one line, for Refuse
    int exitStatus = 0;
};

namespace StartArguments
{

// Exit statuses of a refusal.
inline constexpr int kNotAFile = 1;
inline constexpr int kBadUsage = 2;

// The arguments of argv after the program name, as the bytes they are (see NativeName): a
// file name need not be UTF-8.
QStringList fromArgv(int argc, const char* const* argv);

// arguments: without the program name. Every FILE must name an existing file that is not
// a folder; relative names are taken from the current folder.
StartRequest parse(const QStringList& arguments);

QString helpText();
QString versionText();

} // namespace StartArguments
