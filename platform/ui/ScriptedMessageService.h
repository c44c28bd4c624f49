#pragma once

#include "platform/ui/MessageService.h"

#include <QList>
#include <QStringList>
#include <deque>
#include <functional>
#include <optional>

namespace tw::ui {

// For tests: the boxes and choosers a test expects, in order, with the
// answers the user would give. It is in use while it lives. A box that was
// not expected next, or an answer its buttons cannot give, is a failure: it
// is reported to the failure handler at once and kept in failures(); after
// the action, pending() lists what was expected but never shown.
class ScriptedMessageService : public MessageService
{
public:
    ScriptedMessageService();
    ~ScriptedMessageService() override;

    ScriptedMessageService(const ScriptedMessageService&) = delete;
    ScriptedMessageService& operator=(const ScriptedMessageService&) = delete;

    // The next box's text must contain `textPart`; it is answered `answer`.
    ScriptedMessageService& expectMessage(const QString& textPart, int answer = IDOK);
    // The next box must be a chooser of this kind; it returns `path` (empty:
    // cancelled).
    ScriptedMessageService& expectFileChoice(FileRequest::Kind kind, const QString& path);
    // The next box must be a chooser of several files; it returns `paths`
    // (none: cancelled).
    ScriptedMessageService& expectFileChoices(const QStringList& paths);

    void setFailureHandler(std::function<void(const QString&)> handler);

    QStringList failures() const { return m_failures; }
    QStringList pending() const;
    bool allShown() const { return m_expected.empty() && m_failures.isEmpty(); }
    // Every box shown, in order, for checks of captions and icons.
    QList<Message> shown() const { return m_shown; }
    // Every chooser shown, in order, for checks of filters and folders.
    QList<FileRequest> fileRequests() const { return m_fileRequests; }

    int message(const Message& message, QWidget* owner) override;
    QString chooseFile(const FileRequest& request, QWidget* owner) override;
    QStringList chooseFiles(const FileRequest& request, QWidget* owner) override;

private:
    struct Expected
    {
        bool isMessage = true;
        QString textPart;
        int answer = IDOK;
        FileRequest::Kind kind = FileRequest::OpenFile;
        QStringList paths;
    };

    void fail(const QString& what);
    // The answer to a chooser of this kind when it is the one expected next.
    std::optional<QStringList> takeFileChoice(const FileRequest& request);

    MessageService* m_previous = nullptr;
    std::deque<Expected> m_expected;
    QStringList m_failures;
    QList<Message> m_shown;
    QList<FileRequest> m_fileRequests;
    std::function<void(const QString&)> m_failureHandler;
};

}
