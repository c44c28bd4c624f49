#include "platform/ui/HeadlessMessageService.h"

#include <QRegularExpression>
#include <QStringList>

#include <cstdio>

namespace tw::ui {

namespace {

constexpr char kProgramName[] = "Tidewhirl";

// A box of several lines (a heading over a list, blank lines below) is one
// line of the log: whoever reads it finds each box whole on one line.
QString oneLine(const QString& text)
{
    static const QRegularExpression lineBreaks(QStringLiteral("\\s*[\\r\\n]\\s*"));
    return text.trimmed().split(lineBreaks).join(QLatin1Char(' '));
}

// Boxes captioned with the program's own name carry it once, not twice.
void report(const QString& caption, const QString& text)
{
    const QString prefix = QLatin1String(kProgramName) + QStringLiteral(": ");
    const bool ownName = caption.isEmpty() || caption == QLatin1String(kProgramName);
    const QByteArray line = (prefix + (ownName ? QString() : caption + QStringLiteral(": ")) + oneLine(text) +
                             QLatin1Char('\n')).toLocal8Bit();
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

// Critical and fatal messages still reach standard error: they say why
// the run is about to fail.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg) {
        std::fputs(text.toLocal8Bit().append('\n').constData(), stderr);
        std::fflush(stderr);
    }
}

}

HeadlessMessageService::HeadlessMessageService()
    : m_previousHandler(qInstallMessageHandler(quietHandler))
{
}

HeadlessMessageService::~HeadlessMessageService()
{
    qInstallMessageHandler(m_previousHandler);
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
