#include "launcher/ui/InstallerApp.h"
#include "platform/text/SafeSave.h"

int main(int argc, char** argv)
{
    tw::text::letWritesPastTheSizeLimitFail();
    CInstallerApp application(argc, argv);
    return application.InitInstance();
}
