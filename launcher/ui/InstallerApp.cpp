#include "launcher/ui/InstallerApp.h"

#include "launcher/ui/InstallerDlg.h"
#include "platform/ui/WindowPlacement.h"

CInstallerApp::CInstallerApp(int& argc, char** argv) : QApplication(argc, argv)
{
}

int CInstallerApp::InitInstance()
{
    tw::ui::WindowPlacement::install();
    setWindowIcon(CInstallerDlg::ProgramIcon());
    // The packages lie beside the launcher, wherever it was started from.
    CInstallerDlg dialog(applicationDirPath());
    dialog.exec();
    return 0;
}
