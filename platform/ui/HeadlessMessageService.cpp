#include "platform/ui/HeadlessMessageService.h"

#include <cstdio>

namespace tw::ui {

namespace {

void report(const QString& caption, const QString& text)
{
    const QByteArray line = QStringLiteral("Tidewhirl: %1: %2\n").arg(caption, text).toLocal8Bit();
    std::fputs(line.constData(), stderr);
    std::fflush(stderr);
}

int firstButton(MessageButtons buttons)
{
    // Retrying would ask again and again: nobody is there to change anything.
    if (buttons == MessageButtons::RetryCancel)
        return IDCANCEL;
    return buttons == MessageButtons::Ok || buttons == MessageButtons::OkCancel ? IDOK : IDYES;
}

}

void HeadlessMessageService::setAnswer(MessageButtons buttons, int answer)
{
    if (isAnswerOf(buttons, answer))
        m_answers[buttons] = answer;
}

int HeadlessMessageService::message(const Message& message, QWidget*)
{
    report(message.caption, message.text);
    const auto answer = m_answers.find(message.buttons);
    return answer != m_answers.end() ? answer->second : firstButton(message.buttons);
}

QString HeadlessMessageService::chooseFile(const FileRequest& request, QWidget*)
{
    report(request.caption, QStringLiteral("no file or folder is chosen in an unattended run"));
    return {};
}

}
