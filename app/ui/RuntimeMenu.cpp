/*
 * Builds menus at run time from word table texts and the actions of a command table. A menu can
 * hold nested popups that work on the same command table, and FindCommand searches through them.
 * Captions and command texts taken from the word table pass through WordText, which turns them
 * into the form Qt menus expect.
 */
#include "app/ui/RuntimeMenu.h"

#include "common/WordTable.h"
#include "platform/commands/CommandTable.h"
#include "platform/text/Cp1252.h"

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
    if (!words)
        return QString::fromLatin1(CWordTable::kMissingText);
    // Every '&' of the text is shown as it is; the one the word file marked
    // as the accelerator is put back in front of the letter it marked.
    const QByteArray text = words->GetString(word);
    const int accelerator = words->GetAccelerator(word);
    QByteArray shown;
    for (qsizetype at = 0; at < text.size(); ++at) {
        const char c = text[at];
        // With accelerator 0, "Save & Exit" becomes "&Save && Exit". A blank, a control character
        // or an '&' cannot be marked. The cast keeps Cp1252 letters above 127 from counting as
        // negative and failing the test.
        if (at == accelerator && static_cast<unsigned char>(c) > ' ' && c != '&')
            shown += '&';
        shown += c == '&' ? QByteArray("&&") : QByteArray(1, c);
    }
    // A key named after a backslash-t pair shows in the menu's key column.
    shown.replace("\\t", "\t");
    return tw::text::decodeCp1252(shown);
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
    // addMenu does not take ownership of the popup; m_popups does, and the returned pointer stays
    // valid when the vector grows.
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
    // Searches depth first and returns the first match. An entry that opens a submenu is searched
    // through but is not itself a match.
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
