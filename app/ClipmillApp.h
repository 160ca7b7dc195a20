#pragma once

#include <QApplication>

// The application object: runs the main window modally; when it ends, the program ends.
class CClipmillApp : public QApplication
{
    Q_OBJECT

public:
    CClipmillApp(int& argc, char** argv);

    // Runs the main window, one per user (a later start brings the running one forward and
    // ends); returns the process exit code.
    int InitInstance();
};
