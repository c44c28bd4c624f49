#pragma once

#include "platform/ui/MessageService.h"

#include <map>

namespace tw::ui {

// For unattended runs: nothing ever waits on a window. Every box goes to
// standard error as "Tidewhirl: <caption>: <text>" and is answered with a
// fixed answer; file and folder choosers are answered as cancelled.
class HeadlessMessageService : public MessageService
{
public:
    // The answer given to boxes with these buttons; by default the box's
    // first button (OK or Yes), as pressing Enter would. An answer the box
    // cannot give is ignored.
    void setAnswer(MessageButtons buttons, int answer);

    int message(const Message& message, QWidget* owner) override;
    QString chooseFile(const FileRequest& request, QWidget* owner) override;

private:
    std::map<MessageButtons, int> m_answers;
};

}
