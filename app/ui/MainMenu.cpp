/*
 * Builds the whole bar in the constructor, popup by popup in the order they stand on screen. In
 * each AddCommand the second number is the command id, the one CMainFrame answers, such as 280 for
 * Options. Afterwards only the window list changes, through the pointer kept to the Window popup.
 */
#include "app/ui/MainMenu.h"

#include "app/ui/WindowMenu.h"

CMainMenu::CMainMenu(tw::commands::CommandTable& commands, bool softwareMode) : CRuntimeMenuBar(commands)
{
    CRuntimeMenu* file = AddPopup(QStringLiteral("CFileMenu"), 3, commands);
    file->AddCommand(13, 57600);
    file->AddCommand(14, 57601);
    file->AddCommand(10, 57602);
    file->AddCommand(11, 57603);
    file->AddCommand(12, 57604);
    file->AddSeparator();
    file->AddCommand(8, 57607);
    file->AddCommand(9, 57609);
    file->AddCommand(6, 57606);
    file->AddSeparator();
    // Holds the place of the recent jobs between the separators; CMainFrame fills them in when the
    // popup opens.
    file->AddRecentFilePlaceholder();
    file->AddSeparator();
    file->AddCommand(7, 57665);

    CRuntimeMenu* loggers = AddPopup(QStringLiteral("CLoggersMenu"), 4, commands);
    // The first numbers 86 and 85 occur again in the download popup below, so only the second
    // number tells the items apart: 85 is command 277 here and 278 there.
    CRuntimeMenu* setup = loggers->AddPopup(QStringLiteral("CRecordingSetupMenu"), 23);
    setup->AddCommand(86, 289);
    setup->AddCommand(85, 277);
    CRuntimeMenu* download = loggers->AddPopup(QStringLiteral("CRecordingDownloadMenu"), 257);
    download->AddCommand(86, 290);
    download->AddCommand(85, 278);
    loggers->AddCommand(87, 166);
    loggers->AddCommand(84, 281);
    loggers->AddSeparator();
    loggers->AddCommand(83, 32789);

    CRuntimeMenu* analysis = AddPopup(QStringLiteral("CAnalysisMenu"), 5, commands);
    analysis->AddCommand(693, 173);
    CRuntimeMenu* graphs = analysis->AddPopup(QStringLiteral("CCorrelationGraphMenu"), 114);
    graphs->AddCommand(74, 32801);
    graphs->AddCommand(73, 32803);
    graphs->AddCommand(72, 32802);

    CRuntimeMenu* view = AddPopup(QStringLiteral("CViewMenu"), 16, commands);
    CRuntimeMenu* exhaustive = view->AddPopup(QStringLiteral("CExhaustiveCorrelationMenu"), 35);
    exhaustive->AddCommand(25, 32810);
    exhaustive->AddCommand(26, 32812);
    view->AddCommand(82, 291);
    view->AddCommand(120, 32800);
    // The separator belongs inside the branch: outside it, a bar without software mode would show
    // two in a row.
    if (softwareMode) {
        view->AddSeparator();
        view->AddCommand(419, 32804);
        view->AddCommand(420, 141);
        view->AddCommand(421, 143);
    }
    view->AddSeparator();
    view->AddCommand(562, kHelpBarCommand);
    view->AddCommand(563, kWizardBarCommand);

    CRuntimeMenu* tools = AddPopup(QStringLiteral("CToolsMenu"), 0, commands);
    tools->AddCommand(199, 280);
    tools->AddSeparator();
    tools->AddCommand(304, 279);
    tools->AddCommand(305, 285);
    tools->AddCommand(27, 32806);
    tools->AddCommand(28, 32805);
    tools->AddCommand(338, 146);
    if (softwareMode) {
        tools->AddSeparator();
        tools->AddCommand(431, 144);
        tools->AddCommand(432, 145);
    }

    // Added between Tools and Help because call order is screen order. RebuildWindowList and
    // WindowMenu dereference this pointer unchecked and rely on its being set here.
    m_windowMenu = AddPopup<CWindowMenu>(commands);

    CRuntimeMenu* help = AddPopup(QStringLiteral("CHelpMenu"), 1, commands);
    help->AddCommand(21, 57667);
    help->AddSeparator();
    help->AddCommand(207, 32790);
    help->AddCommand(20, 57664);

    // Comes last, when View already holds the help bar and Wizard Bar items.
    MakeBarCommandsCheckable();
}

void CMainMenu::RebuildWindowList(const QStringList& windowTitles)
{
    m_windowMenu->RebuildWindowList(windowTitles);
}
