/*
 * Installs itself as the message service, queues plain OK boxes, and passes everything else to the
 * service it replaced, or to the default one if there was none.
 */
#include "platform/ui/DeferredMessages.h"

#include <utility>

namespace tw::ui {

DeferredMessages::DeferredMessages() : m_previous(setMessageService(this)) {}

DeferredMessages::~DeferredMessages() { Release(); }

MessageService& DeferredMessages::Previous() const { return m_previous ? *m_previous : defaultMessageService(); }

void DeferredMessages::Release()
{
    if (!m_inUse)
        return;
    m_inUse = false;
    // Restored before the boxes show, so that a message raised meanwhile is not queued here again.
    setMessageService(m_previous);
    ShowHeld();
}

void DeferredMessages::ShowHeld()
{
    // Emptied first, so that a call arriving while a box is open cannot change the list being
    // walked.
    const QList<HeldBox> held = std::exchange(m_held, {});
    for (const HeldBox& box : held)
        Previous().message(box.message, box.owner);
}

int DeferredMessages::message(const Message& message, QWidget* owner)
{
    if (message.buttons != MessageButtons::Ok) {
        ShowHeld();
        return Previous().message(message, owner);
    }
    m_held.append({message, owner});
    return IDOK;
}

QString DeferredMessages::chooseFile(const FileRequest& request, QWidget* owner)
{
    return Previous().chooseFile(request, owner);
}

QStringList DeferredMessages::chooseFiles(const FileRequest& request, QWidget* owner)
{
    return Previous().chooseFiles(request, owner);
}

}
