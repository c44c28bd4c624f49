/*
 * Builds the shorter bar from number pairs that all occur in CMainMenu too, so one handler per
 * command id serves both bars. A number changed here must change there as well.
 */
#include "app/ui/NoDocMenu.h"

CNoDocMenu::CNoDocMenu(tw::commands::CommandTable& commands) : CRuntimeMenuBar(commands)
{
    CRuntimeMenu* file = AddPopup(QStringLiteral("CNoDocFileMenu"), 3, commands);
    file->AddCommand(13, 57600);
    file->AddCommand(14, 57601);
    file->AddSeparator();
    file->AddCommand(6, 57606);
    file->AddSeparator();
    file->AddRecentFilePlaceholder();
    file->AddSeparator();
    file->AddCommand(7, 57665);

    CRuntimeMenu* view = AddPopup(QStringLiteral("CNoDocViewMenu"), 16, commands);
    view->AddCommand(562, kHelpBarCommand);
    view->AddCommand(563, kWizardBarCommand);

    CRuntimeMenu* tools = AddPopup(QStringLiteral("CNoDocToolsMenu"), 0, commands);
    tools->AddCommand(199, 280);

    CRuntimeMenu* help = AddPopup(QStringLiteral("CNoDocHelpMenu"), 1, commands);
    help->AddCommand(21, 57667);
    help->AddSeparator();
    help->AddCommand(207, 32790);
    help->AddCommand(20, 57664);
    // As in CMainMenu, this follows the View popup, which holds the two bar commands.
    MakeBarCommandsCheckable();
}
