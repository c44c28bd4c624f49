#include "app/ui/RuntimeMenu.h"

#include "common/WordTable.h"
#include "platform/commands/CommandTable.h"

#include <QAction>

CRuntimeMenu::CRuntimeMenu(const QString& className, int captionWord, tw::commands::CommandTable& commands)
    : m_className(className), m_captionWord(captionWord), m_commands(commands)
{
    setObjectName(className);
    setTitle(WordText(captionWord));
    commands.watchMenu(this);
}

CRuntimeMenu::~CRuntimeMenu() = default;

QString CRuntimeMenu::WordText(int word)
{
    const CWordTable* words = GetWordTable();
    QString text = words ? words->GetDisplayString(word) : QString::fromLatin1(CWordTable::kMissingText);
    text.replace(u'&', QStringLiteral("&&"));
    return text;
}

QAction* CRuntimeMenu::AddCommand(int word, int command)
{
    QAction* item = m_commands.action(command, WordText(word));
    addAction(item);
    return item;
}

void CRuntimeMenu::AddSeparator()
{
    addSeparator();
}

CRuntimeMenu* CRuntimeMenu::AddPopup(const QString& className, int captionWord)
{
    m_popups.push_back(std::make_unique<CRuntimeMenu>(className, captionWord, m_commands));
    addMenu(m_popups.back().get());
    return m_popups.back().get();
}

void CRuntimeMenu::AddRecentFilePlaceholder()
{
    QAction* item = m_commands.action(kRecentFileCommand, QStringLiteral("Recent File"));
    item->setEnabled(false);
    addAction(item);
}

QAction* CRuntimeMenu::FindCommand(int command) const
{
    for (QAction* item : actions()) {
        if (item->menu()) {
            if (auto* popup = qobject_cast<CRuntimeMenu*>(item->menu())) {
                if (QAction* found = popup->FindCommand(command))
                    return found;
            }
        } else if (!item->isSeparator() && item->data().toInt() == command) {
            return item;
        }
    }
    return nullptr;
}
