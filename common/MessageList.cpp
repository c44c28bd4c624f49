/*
 * Collects texts in a string list; ShowAll leaves them there, so a second call shows them again
 * unless RemoveAll came between.
 */
#include "common/MessageList.h"

#include "platform/ui/MessageService.h"

#include <QCoreApplication>

void CMessageList::AddUnique(const QString& text)
{
    if (!text.isEmpty() && !m_messages.contains(text))
        m_messages.append(text);
}

void CMessageList::ShowAll() const
{
    for (const QString& message : m_messages)
        tw::ui::messageService().showMessage(QCoreApplication::applicationName(), message);
}
