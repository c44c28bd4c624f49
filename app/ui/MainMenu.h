#pragma once

#include "app/ui/RuntimeMenuBar.h"

class CWindowMenu;

// The menu bar while a job is open: File, Loggers, Analysis, View, Tools,
// Window and Help. The extra View and Tools items of the software mode are
// decided once, when the bar is built.
class CMainMenu : public CRuntimeMenuBar
{
public:
    CMainMenu(tw::commands::CommandTable& commands, bool softwareMode);

    // Lists the job's open windows, by title, in the Window popup.
    void RebuildWindowList(const QStringList& windowTitles);
    CWindowMenu& WindowMenu() const { return *m_windowMenu; }

private:
    CWindowMenu* m_windowMenu = nullptr;
};
