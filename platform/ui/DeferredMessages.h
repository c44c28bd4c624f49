#pragma once

#include "platform/ui/MessageService.h"

#include <QList>
#include <QPointer>
#include <QWidget>

namespace tw::ui {

// Holds back the boxes that only tell (an OK button alone) while a window
// fills before it shows, and shows them once it stands on the screen, each
// over the window it was given for: the window takes its size from what it
// holds, and a box never stands over a window the user cannot see yet. A box
// that asks, and every chooser, is shown at once: its answer is needed now,
// and the boxes held before it show first, so that the user reads them all
// in the order they came.
// In use from construction until Release(), which the destructor runs when
// nobody did.
class DeferredMessages : public MessageService
{
public:
    DeferredMessages();
    ~DeferredMessages() override;

    DeferredMessages(const DeferredMessages&) = delete;
    DeferredMessages& operator=(const DeferredMessages&) = delete;

    // Puts the service set before back in use and shows the boxes held, in
    // the order they came; a box whose window was closed meanwhile stands
    // over none.
    void Release();

    int message(const Message& message, QWidget* owner) override;
    QString chooseFile(const FileRequest& request, QWidget* owner) override;
    QStringList chooseFiles(const FileRequest& request, QWidget* owner) override;

private:
    // Shows the boxes held so far, in the order they came.
    void ShowHeld();

    struct HeldBox
    {
        Message message;
        QPointer<QWidget> owner;
    };

    MessageService& Previous() const;

    MessageService* m_previous;
    QList<HeldBox> m_held;
    bool m_inUse = true;
};

}
