#include "app/ClipmillApp.h"

#include "app/ClipmillDlg.h"
#include "app/QtShell.h"
#include "app/SingleInstance.h"

#include <cstdio>

CClipmillApp::CClipmillApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // The desktop matches the window to the installed menu entry, and so to its icon.
    setDesktopFileName(QStringLiteral("org.example.reelpress"));
}

int CClipmillApp::InitInstance()
{
    SingleInstance instance;
    switch (instance.start()) {
    case SingleInstance::Start::HandedOver:
        return 0;
    case SingleInstance::Start::NoAnswer:
        std::fprintf(stderr, "reelpress: a window of this user is running but does not answer\n");
        return 1;
    case SingleInstance::Start::First:
        break;
    }
    QtShell shell;
    CClipmillDlg dlg(shell);
    connect(&instance, &SingleInstance::comeForwardRequested, &dlg, [&dlg] {
        dlg.setWindowState(dlg.windowState() & ~Qt::WindowMinimized);
        dlg.show();
        dlg.raise();
        dlg.activateWindow();
    });
    dlg.OnInitDialog();
    dlg.exec();
    return 0;
}
