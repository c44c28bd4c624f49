#pragma once

#include "app/ui/RuntimeMenu.h"

#include <QStringList>

// The Window popup of the menu bar with a job: Cascade, Tile and Arrange
// Icons, then one entry per open window of the job.
class CWindowMenu : public CRuntimeMenu
{
    Q_OBJECT

public:
    // Window entries take the command ids from here on; the main frame
    // handles 301 to 400.
    static constexpr int kFirstWindowCommand = 301;

    explicit CWindowMenu(tw::commands::CommandTable& commands);

    // Replaces the window entries by one per title, in the order given
    // (the job's views in the document's order), after a separator.
    void RebuildWindowList(const QStringList& windowTitles);
    // The title behind a window entry's command; empty for other commands.
    QString WindowTitle(int command) const;

private:
    // Items before the window list: the three arrangement commands.
    static constexpr int kFixedItems = 3;
    QStringList m_titles;
};
