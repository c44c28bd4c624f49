/*
 * Puts one bar's popups into the window's single QMenuBar. The bar owns its popups throughout;
 * installing only hands over their menu actions, and whether the bar is installed is read back
 * from those actions instead of being kept in a flag. Commands are searched for popup by popup, in
 * bar order.
 */
#include "app/ui/RuntimeMenuBar.h"

#include "platform/commands/CommandTable.h"

#include <QAction>
#include <QMenuBar>

CRuntimeMenuBar::CRuntimeMenuBar(tw::commands::CommandTable& commands) : m_commands(commands)
{
}

CRuntimeMenuBar::~CRuntimeMenuBar() = default;

void CRuntimeMenuBar::Install(QMenuBar& menuBar)
{
    // Clearing removes the other bar's popups from view; they stay owned by
    // their bar.
    menuBar.clear();
    for (const auto& popup : m_popups)
        menuBar.addMenu(popup.get());
    menuBar.update();
}

bool CRuntimeMenuBar::IsInstalledIn(const QMenuBar& menuBar) const
{
    const QList<QAction*> shown = menuBar.actions();
    if (shown.size() != static_cast<int>(m_popups.size()))
        return false;
    // An equal count proves nothing, as another bar may have as many popups, so the actions
    // themselves are compared in order.
    for (size_t i = 0; i < m_popups.size(); ++i) {
        if (shown[static_cast<int>(i)] != m_popups[i]->menuAction())
            return false;
    }
    return true;
}

void CRuntimeMenuBar::SetCheck(int command, bool checked)
{
    if (QAction* item = FindCommand(command)) {
        item->setCheckable(true);
        item->setChecked(checked);
    }
}

QAction* CRuntimeMenuBar::FindCommand(int command) const
{
    for (const auto& popup : m_popups) {
        if (QAction* found = popup->FindCommand(command))
            return found;
    }
    return nullptr;
}

void CRuntimeMenuBar::MakeBarCommandsCheckable()
{
    for (int command : {kWizardBarCommand, kHelpBarCommand}) {
        if (QAction* item = FindCommand(command))
            item->setCheckable(true);
    }
}
