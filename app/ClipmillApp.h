// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QStringList>

// The application object: runs the main window modally; when it ends, the program ends.
class CClipmillApp : public QApplication
{
    Q_OBJECT

public:
    CClipmillApp(int& argc, char** argv);

    // Runs the main window, one per user, and adds files (absolute paths) to its list as
    // Add does; a later start hands its files to the running window, brings it forward and
    // ends. Returns the process exit code.
    int InitInstance(const QStringList& files = {});
};
