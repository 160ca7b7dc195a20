// SPDX-FileCopyrightText: 2026 The Reelpress developers
// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ClipmillApp.h"

#include "app/ClipmillDlg.h"
#include "app/DesktopNotifier.h"
#include "app/DesktopShell.h"
#include "app/OutsideClose.h"
#include "app/QtShell.h"
#include "app/SingleInstance.h"
#include "app/TerminationSignals.h"
#include "resources/ControlIds.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QProgressBar>
#include <QTranslator>

#include <cstdio>

namespace
{

// Files handed over by a later start go in as a drop does: not while a batch runs or files
// are checked, nor while a box or a nested dialog is open over the window.
bool takeHandedFiles(CClipmillDlg& dlg, const QStringList& files)
{
    if (QApplication::activeModalWidget() != &dlg)
        return false;
    return dlg.OnDropFiles(files);
}

} // namespace

CClipmillApp::CClipmillApp(int& argc, char** argv) : QApplication(argc, argv)
{
    // The desktop matches the window to the installed menu entry, and so to its icon.
    setDesktopFileName(QStringLiteral("org.example.reelpress"));
    // Qt's own words (file dialog, Yes/No/OK) in the user's language; the designed texts
    // are not translated and stay as they are.
    auto* qtWords = new QTranslator(this);
    if (qtWords->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtWords);
}

int CClipmillApp::InitInstance(const QStringList& files)
{
    SingleInstance instance;
    switch (instance.start(files)) {
    case SingleInstance::Start::HandedOver:
        return 0;
    case SingleInstance::Start::Refused:
        std::fprintf(stderr, "reelpress: the running window is checking or converting files "
                             "and did not take the new ones; add them when it is done\n");
        return 1;
    case SingleInstance::Start::NoAnswer:
        std::fprintf(stderr, "reelpress: a window of this user is running but does not answer\n");
        return 1;
    case SingleInstance::Start::First:
        break;
    }
    QtShell qtShell;
    DesktopNotifier desktop(DesktopNotifier::sessionBus(), desktopFileName());
    DesktopShell shell(qtShell, desktop);
    CClipmillDlg dlg(shell);
    shell.followProgress(*qobject_cast<QProgressBar*>(dlg.control(ControlId::kProgress)));
    connect(&instance, &SingleInstance::comeForwardRequested, &dlg, [&dlg] {
        dlg.setWindowState(dlg.windowState() & ~Qt::WindowMinimized);
        dlg.show();
        dlg.raise();
        dlg.activateWindow();
    });
    instance.setFileTaker(
        [&dlg](const QStringList& handed) { return takeHandedFiles(dlg, handed); });
    // Ending the session, closing the terminal or Ctrl-C close the window as its user does.
    auto* close = new OutsideClose(dlg);
    TerminationSignals endRequests;
    connect(&endRequests, &TerminationSignals::received, close, &OutsideClose::request);
    dlg.OnInitDialog();
    if (!files.isEmpty()) {
        // Once the window shows, so that a file that fails is reported over it.
        QMetaObject::invokeMethod(
            &dlg, [&dlg, files] { dlg.addSources(files); }, Qt::QueuedConnection);
    }
    dlg.exec();
    return 0;
}
