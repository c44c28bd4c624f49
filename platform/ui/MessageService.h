#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace tw::ui {

// Results of a message box. The numbers are fixed because callers store and
// compare them.
enum MessageResult : int { IDOK = 1, IDCANCEL = 2, IDRETRY = 4, IDYES = 6, IDNO = 7 };

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };
enum class MessageIcon { None, Information, Warning, Error, Question };

struct Message
{
    QString caption;
    QString text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
};

// A request for a file or folder name.
struct FileRequest
{
    // OpenFiles: one or more existing files (chooseFiles).
    enum Kind { OpenFile, SaveFile, Folder, OpenFiles };
    Kind kind = OpenFile;
    QString caption;
    QString folder;
    // Qt's filter form: "Job files (*.twd);;All files (*)". Unused for folders.
    QString filter;
};

// Whether `result` is one of the answers a box with these buttons can give.
bool isAnswerOf(MessageButtons buttons, int result);

// The one seam through which every message box, question and file or folder
// chooser of the suite goes, so that unattended runs never wait on a window
// and tests can script the user's answers. Used from the user-interface
// thread only.
class MessageService
{
public:
    virtual ~MessageService() = default;

    // Shows the box and returns the button chosen (a MessageResult).
    int showMessage(const QString& caption, const QString& text, MessageButtons buttons = MessageButtons::Ok,
                    MessageIcon icon = MessageIcon::None, QWidget* owner = nullptr)
    {
        return message(Message{caption, text, buttons, icon}, owner);
    }

    // Each returns the chosen path; empty when the user cancelled.
    QString chooseOpenFile(const QString& caption, const QString& folder, const QString& filter,
                           QWidget* owner = nullptr)
    {
        return chooseFile(FileRequest{FileRequest::OpenFile, caption, folder, filter}, owner);
    }
    QString chooseSaveFile(const QString& caption, const QString& folder, const QString& filter,
                           QWidget* owner = nullptr)
    {
        return chooseFile(FileRequest{FileRequest::SaveFile, caption, folder, filter}, owner);
    }
    QString chooseFolder(const QString& caption, const QString& folder, QWidget* owner = nullptr)
    {
        return chooseFile(FileRequest{FileRequest::Folder, caption, folder, QString()}, owner);
    }

    virtual int message(const Message& message, QWidget* owner) = 0;
    virtual QString chooseFile(const FileRequest& request, QWidget* owner) = 0;
    // The files chosen in an OpenFiles request, in the order given; empty
    // when the user cancelled. A service that lets the user pick only one
    // file answers with that one.
    virtual QStringList chooseFiles(const FileRequest& request, QWidget* owner);
};

// The service in use: the one set last, else the default one.
MessageService& messageService();

// Qt boxes when the program has a widget application, the headless service
// when it has none.
MessageService& defaultMessageService();

// Puts `service` in use (not owned; it must outlive its use); null goes back
// to the default. Returns the service set before, or null.
MessageService* setMessageService(MessageService* service);

}
