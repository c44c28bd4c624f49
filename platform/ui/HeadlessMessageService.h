#pragma once

#include "platform/ui/MessageService.h"

#include <QtGlobal>

#include <map>

namespace tw::ui {

// For unattended runs: nothing ever waits on a window. Every box goes to
// standard error as one line, "Tidewhirl: <caption>: <text>" with the lines
// of the text joined by spaces, and is answered with a fixed answer; file
// and folder choosers are answered as cancelled. While
// it lives the toolkit's own notes and warnings (about window hints the
// platform ignores and the like) are kept off standard error, which then
// carries only what the run has to say.
class HeadlessMessageService : public MessageService
{
public:
    HeadlessMessageService();
    ~HeadlessMessageService() override;
    HeadlessMessageService(const HeadlessMessageService&) = delete;
    HeadlessMessageService& operator=(const HeadlessMessageService&) = delete;

    // The answer given to boxes with these buttons; by default the box's
    // first button (OK or Yes), as pressing Enter would. An answer the box
    // cannot give is ignored.
    void setAnswer(MessageButtons buttons, int answer);

    int message(const Message& message, QWidget* owner) override;
    QString chooseFile(const FileRequest& request, QWidget* owner) override;

private:
    std::map<MessageButtons, int> m_answers;
    QtMessageHandler m_previousHandler = nullptr;
};

}
