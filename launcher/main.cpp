#include "launcher/ui/InstallerApp.h"
#include "platform/settings/UserHome.h"
#include "platform/text/SafeSave.h"

int main(int argc, char** argv)
{
    tw::text::letWritesPastTheSizeLimitFail();
    // Before the toolkit looks for the home folder.
    tw::settings::TakeHomeFromAccount();
    tw::settings::TellUnnamedHome("installer");
    CInstallerApp application(argc, argv);
    return application.InitInstance();
}
