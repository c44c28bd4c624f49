#pragma once

#include <QString>
#include <QStringList>

// Messages gathered during a long operation and shown afterwards, each
// distinct text once, one box each, in the order they were first added.
class CMessageList
{
public:
    // Ignores an empty text and one already in the list (case-sensitive).
    void AddUnique(const QString& text);
    // One OK box per message, captioned with the application's name.
    void ShowAll() const;
    void RemoveAll() { m_messages.clear(); }

    const QStringList& Messages() const { return m_messages; }

private:
    QStringList m_messages;
};
