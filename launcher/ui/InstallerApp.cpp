#include "launcher/ui/InstallerApp.h"

#include "launcher/ui/InstallerDlg.h"

CInstallerApp::CInstallerApp(int& argc, char** argv) : QApplication(argc, argv)
{
}

int CInstallerApp::InitInstance()
{
    // The packages lie beside the launcher, wherever it was started from.
    CInstallerDlg dialog(applicationDirPath());
    dialog.exec();
    return 0;
}
