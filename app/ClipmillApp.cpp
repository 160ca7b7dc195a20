#include "app/ClipmillApp.h"

#include "app/ClipmillDlg.h"
#include "app/QtShell.h"

CClipmillApp::CClipmillApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // The desktop matches the window to the installed menu entry, and so to its icon.
    setDesktopFileName(QStringLiteral("org.example.reelpress"));
}

int CClipmillApp::InitInstance()
{
    QtShell shell;
    CClipmillDlg dlg(shell);
    dlg.OnInitDialog();
    dlg.exec();
    return 0;
}
