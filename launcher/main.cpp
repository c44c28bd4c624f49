#include "launcher/ui/InstallerApp.h"

int main(int argc, char** argv)
{
    CInstallerApp application(argc, argv);
    return application.InitInstance();
}
