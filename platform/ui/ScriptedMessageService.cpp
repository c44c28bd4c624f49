/*
 * Plays a user from a script: expectations are queued in order, and each box or chooser that comes
 * up is checked against the front one. A match is removed and supplies the answer; a mismatch is
 * recorded by fail() and answered as a dismissal or a cancelled choice, so the run goes on without
 * waiting. The object puts itself in use when constructed and restores the service before it when
 * destroyed, while pending() tells what was never asked for.
 */
#include "platform/ui/ScriptedMessageService.h"

namespace tw::ui {

namespace {

const char* kindName(FileRequest::Kind kind)
{
    switch (kind) {
    case FileRequest::OpenFile:
        return "open-file chooser";
    case FileRequest::SaveFile:
        return "save-file chooser";
    case FileRequest::Folder:
        return "folder chooser";
    case FileRequest::OpenFiles:
        return "open-files chooser";
    }
    return "chooser";
}

// What the user would do to get rid of an unexpected box.
int dismissal(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return IDOK;
    case MessageButtons::YesNo:
        return IDNO;
    case MessageButtons::OkCancel:
    case MessageButtons::YesNoCancel:
    case MessageButtons::RetryCancel:
        break;
    }
    return IDCANCEL;
}

}

ScriptedMessageService::ScriptedMessageService()
    : m_previous(setMessageService(this))
{
}

ScriptedMessageService::~ScriptedMessageService()
{
    // Scripted services that overlap must be destroyed in the reverse order of their construction,
    // or this puts back one that is already gone.
    setMessageService(m_previous);
}

ScriptedMessageService& ScriptedMessageService::expectMessage(const QString& textPart, int answer)
{
    m_expected.push_back(Expected{true, textPart, answer, FileRequest::OpenFile, QStringList()});
    return *this;
}

ScriptedMessageService& ScriptedMessageService::expectFileChoice(FileRequest::Kind kind, const QString& path)
{
    // An empty path scripts a cancelled chooser: it is stored as an empty list, which chooseFile()
    // turns back into an empty string.
    m_expected.push_back(Expected{false, QString(), IDOK, kind, path.isEmpty() ? QStringList() : QStringList{path}});
    return *this;
}

ScriptedMessageService& ScriptedMessageService::expectFileChoices(const QStringList& paths)
{
    m_expected.push_back(Expected{false, QString(), IDOK, FileRequest::OpenFiles, paths});
    return *this;
}

void ScriptedMessageService::setFailureHandler(std::function<void(const QString&)> handler)
{
    m_failureHandler = std::move(handler);
}

QStringList ScriptedMessageService::pending() const
{
    QStringList descriptions;
    for (const Expected& expected : m_expected) {
        descriptions << (expected.isMessage ? QStringLiteral("message containing \"%1\"").arg(expected.textPart)
                                            : QString::fromLatin1(kindName(expected.kind)));
    }
    return descriptions;
}

void ScriptedMessageService::fail(const QString& what)
{
    // Recorded before the handler is called, so the failure is kept with or without one.
    m_failures << what;
    if (m_failureHandler)
        m_failureHandler(what);
}

int ScriptedMessageService::message(const Message& message, QWidget*)
{
    m_shown << message;
    const QString shown = QStringLiteral("message \"%1: %2\"").arg(message.caption, message.text);
    // Only the front expectation is tried, and it stays queued on a mismatch. With "save" and then
    // "delete" expected, a box about deleting that comes first fails, and "save" is still the next
    // one due.
    if (m_expected.empty() || !m_expected.front().isMessage || !message.text.contains(m_expected.front().textPart)) {
        fail(QStringLiteral("unexpected %1; expected %2")
                 .arg(shown, m_expected.empty() ? QStringLiteral("nothing") : pending().first()));
        return dismissal(message.buttons);
    }
    const int answer = m_expected.front().answer;
    m_expected.pop_front();
    // The expectation is used up even when its answer does not fit: IDYES scripted for an
    // OK/Cancel box is reported as a failure and answered with IDCANCEL.
    if (!isAnswerOf(message.buttons, answer)) {
        fail(QStringLiteral("scripted answer %1 cannot answer %2").arg(answer).arg(shown));
        return dismissal(message.buttons);
    }
    return answer;
}

std::optional<QStringList> ScriptedMessageService::takeFileChoice(const FileRequest& request)
{
    // Requests are noted before the check, so unexpected ones are listed too.
    m_fileRequests << request;
    if (m_expected.empty() || m_expected.front().isMessage || m_expected.front().kind != request.kind) {
        fail(QStringLiteral("unexpected %1 \"%2\"; expected %3")
                 .arg(QString::fromLatin1(kindName(request.kind)), request.caption,
                      m_expected.empty() ? QStringLiteral("nothing") : pending().first()));
        return std::nullopt;
    }
    // Copied first, because pop_front() destroys the entry that holds the paths.
    const QStringList paths = m_expected.front().paths;
    m_expected.pop_front();
    return paths;
}

QString ScriptedMessageService::chooseFile(const FileRequest& request, QWidget*)
{
    // A mismatch and a scripted cancel both end as an empty string here; only the recorded failure
    // tells them apart. Of several scripted paths the first is returned.
    return takeFileChoice(request).value_or(QStringList()).value(0);
}

QStringList ScriptedMessageService::chooseFiles(const FileRequest& request, QWidget*)
{
    return takeFileChoice(request).value_or(QStringList());
}

}
