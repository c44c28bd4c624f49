#pragma once

#include <QMenu>
#include <QString>
#include <memory>
#include <vector>

namespace tw::commands {
class CommandTable;
}

// A popup menu built at run time from word-table texts: each item shows the
// text of its word and carries a command id, whose action it shares with
// every other menu and toolbar through the command table. `className` names
// the popup's kind ("CFileMenu") for whoever looks it up.
class CRuntimeMenu : public QMenu
{
    Q_OBJECT

public:
    // The framework's place holder for the recent-file list.
    static constexpr int kRecentFileCommand = 57616;

    CRuntimeMenu(const QString& className, int captionWord, tw::commands::CommandTable& commands);
    ~CRuntimeMenu() override;

    QString ClassName() const { return m_className; }
    int CaptionWord() const { return m_captionWord; }

    QAction* AddCommand(int word, int command);
    void AddSeparator();
    // A sub-popup, owned by this menu, appended with its caption word.
    CRuntimeMenu* AddPopup(const QString& className, int captionWord);
    // "Recent File", greyed, until the recent-file list replaces it.
    void AddRecentFilePlaceholder();

    // The item of a command here or in a sub-popup; null when there is none.
    QAction* FindCommand(int command) const;

    // A word's text as a menu shows it ("*****" when the word has none): the
    // letter the word file marked is the item's mnemonic, every other
    // ampersand is shown, and a key named after a tab fills the key column.
    static QString WordText(int word);

protected:
    tw::commands::CommandTable& Commands() const { return m_commands; }

private:
    QString m_className;
    int m_captionWord;
    tw::commands::CommandTable& m_commands;
    std::vector<std::unique_ptr<CRuntimeMenu>> m_popups;
};
