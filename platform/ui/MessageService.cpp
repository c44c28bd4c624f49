/*
 * Keeps one pointer to the service in use and falls back to a default while it is null. The
 * pointer is looked up at each messageService() call, so a reference kept by a caller doesn't
 * follow a later setMessageService().
 */
#include "platform/ui/MessageService.h"

#include "platform/ui/HeadlessMessageService.h"
#include "platform/ui/QtMessageService.h"

#include <QApplication>

namespace tw::ui {

namespace {

MessageService* installedService = nullptr;

}

bool isAnswerOf(MessageButtons buttons, int result)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return result == IDOK;
    case MessageButtons::OkCancel:
        return result == IDOK || result == IDCANCEL;
    case MessageButtons::YesNo:
        return result == IDYES || result == IDNO;
    case MessageButtons::YesNoCancel:
        return result == IDYES || result == IDNO || result == IDCANCEL;
    case MessageButtons::RetryCancel:
        return result == IDRETRY || result == IDCANCEL;
    }
    return false;
}

QStringList MessageService::chooseFiles(const FileRequest& request, QWidget* owner)
{
    const QString path = chooseFile(request, owner);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

MessageService& messageService() { return installedService ? *installedService : defaultMessageService(); }

MessageService& defaultMessageService()
{
    // Decided anew at each call: a call made before the QApplication exists gets the headless
    // service, a later one the Qt boxes. Each is built on first use.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        static QtMessageService qtBoxes;
        return qtBoxes;
    }
    static HeadlessMessageService headless;
    return headless;
}

MessageService* setMessageService(MessageService* service)
{
    // Handing back the old pointer lets a temporary service restore it afterwards.
    MessageService* previous = installedService;
    installedService = service;
    return previous;
}

}
