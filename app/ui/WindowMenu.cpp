/*
 * Builds the Window menu from three fixed commands and a replaceable list of window titles, whose
 * command ids lead back to the titles through WindowTitle.
 */
#include "app/ui/WindowMenu.h"

#include "platform/commands/CommandTable.h"

#include <QAction>

CWindowMenu::CWindowMenu(tw::commands::CommandTable& commands) : CRuntimeMenu(QStringLiteral("CWindowMenu"), 2, commands)
{
    AddCommand(18, 57650);
    AddCommand(17, 57651);
    AddCommand(15, 57649);
    RebuildWindowList({});
}

void CWindowMenu::RebuildWindowList(const QStringList& windowTitles)
{
    // Removing an item moves the next one to the same index. Only the separator is deleted,
    // because the window actions belong to the shared command table.
    while (actions().size() > kFixedItems) {
        QAction* item = actions().at(kFixedItems);
        removeAction(item);
        if (item->isSeparator())
            item->deleteLater();
    }
    m_titles = windowTitles;
    if (windowTitles.isEmpty())
        return;
    addSeparator();
    int command = kFirstWindowCommand;
    for (QString title : windowTitles) {
        // A single ampersand would mark a shortcut letter; m_titles keeps the unchanged title.
        title.replace(u'&', QStringLiteral("&&"));
        QAction* item = Commands().action(command++, title);
        // A shared action keeps the last text given; this entry is this title.
        item->setText(title);
        addAction(item);
    }
}

QString CWindowMenu::WindowTitle(int command) const
{
    const int index = command - kFirstWindowCommand;
    return index >= 0 && index < m_titles.size() ? m_titles.at(index) : QString();
}
