#pragma once

#include "app/ui/RuntimeMenu.h"

#include <QPointer>
#include <memory>
#include <vector>

class QMenuBar;

// A menu bar's popups, built from word texts, that can be shown in the main
// window's one menu bar: installing a bar swaps its popups in for whatever
// the menu bar showed before.
class CRuntimeMenuBar
{
public:
    // Help bar and Wizard Bar commands, whose check marks follow the bars.
    static constexpr int kWizardBarCommand = 153;
    static constexpr int kHelpBarCommand = 154;

    explicit CRuntimeMenuBar(tw::commands::CommandTable& commands);
    virtual ~CRuntimeMenuBar();

    // Shows this bar's popups in `menuBar` and redraws it.
    void Install(QMenuBar& menuBar);
    bool IsInstalledIn(const QMenuBar& menuBar) const;

    // Sets or clears the check mark of the command wherever it is in the bar;
    // the action is shared, so every bar shows the same mark.
    void SetCheck(int command, bool checked);
    void SetWizardBarCheck(bool checked) { SetCheck(kWizardBarCommand, checked); }
    void SetHelpBarCheck(bool checked) { SetCheck(kHelpBarCommand, checked); }

    const std::vector<std::unique_ptr<CRuntimeMenu>>& Popups() const { return m_popups; }
    QAction* FindCommand(int command) const;

protected:
    // Appends a popup made by the caller, in bar order.
    template <typename Popup = CRuntimeMenu, typename... Args>
    Popup* AddPopup(Args&&... args)
    {
        auto made = std::make_unique<Popup>(std::forward<Args>(args)...);
        Popup* popup = made.get();
        m_popups.push_back(std::move(made));
        return popup;
    }
    tw::commands::CommandTable& Commands() const { return m_commands; }
    // The help bar and Wizard Bar items carry check marks.
    void MakeBarCommandsCheckable();

private:
    tw::commands::CommandTable& m_commands;
    std::vector<std::unique_ptr<CRuntimeMenu>> m_popups;
};
