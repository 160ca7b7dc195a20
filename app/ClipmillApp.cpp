#include "app/ClipmillApp.h"

#include "app/ClipmillDlg.h"
#include "app/QtShell.h"

CClipmillApp::CClipmillApp(int& argc, char** argv) : QApplication(argc, argv) {}

int CClipmillApp::InitInstance()
{
    QtShell shell;
    CClipmillDlg dlg(shell);
    dlg.OnInitDialog();
    dlg.exec();
    return 0;
}
