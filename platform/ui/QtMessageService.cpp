/*
 * Translates the suite's message and file requests into Qt's modal dialogs and their outcome back
 * into the suite's own values. A message passes through qtIcon() and qtButtons() on the way in and
 * resultOf() on the way out, so callers never see Qt's button codes. File requests go by their
 * kind to the matching QFileDialog call, whose empty result already means cancelled.
 */
#include "platform/ui/QtMessageService.h"

#include <QFileDialog>
#include <QMessageBox>

namespace tw::ui {

namespace {

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::Warning:
        return QMessageBox::Warning;
    case MessageIcon::Error:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons qtButtons(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::Ok:
        return QMessageBox::Ok;
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case MessageButtons::RetryCancel:
        return QMessageBox::Retry | QMessageBox::Cancel;
    }
    // Reached only by a value outside the enumeration; the box then still has a button to close
    // it.
    return QMessageBox::Ok;
}

// Closing a box without a button answers as its escape button would: Cancel
// where there is one, No in a Yes/No box, OK in an OK box.
int resultOf(int clicked, MessageButtons buttons)
{
    switch (clicked) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Retry:
        return IDRETRY;
    default:
        break;
    }
    // Each fallback is an answer that isAnswerOf() accepts for these buttons: a Yes/No box has no
    // Cancel, so it gets IDNO.
    if (buttons == MessageButtons::Ok)
        return IDOK;
    return buttons == MessageButtons::YesNo ? IDNO : IDCANCEL;
}

}

int QtMessageService::message(const Message& message, QWidget* owner)
{
    QMessageBox box(qtIcon(message.icon), message.caption, message.text, qtButtons(message.buttons), owner);
    // exec() runs an event loop of its own, so timers and queued calls can run before the answer
    // comes back.
    return resultOf(box.exec(), message.buttons);
}

QString QtMessageService::chooseFile(const FileRequest& request, QWidget* owner)
{
    switch (request.kind) {
    case FileRequest::OpenFile:
    // A request for several files that comes in through chooseFile() can return one path only, so
    // it opens the single-file dialog.
    case FileRequest::OpenFiles:
        return QFileDialog::getOpenFileName(owner, request.caption, request.folder, request.filter);
    case FileRequest::SaveFile:
        return QFileDialog::getSaveFileName(owner, request.caption, request.folder, request.filter);
    case FileRequest::Folder:
        return QFileDialog::getExistingDirectory(owner, request.caption, request.folder);
    }
    return {};
}

QStringList QtMessageService::chooseFiles(const FileRequest& request, QWidget* owner)
{
    // The base class calls back into chooseFile() and wraps its path in a list of one, or an empty
    // list when cancelled.
    if (request.kind != FileRequest::OpenFiles)
        return MessageService::chooseFiles(request, owner);
    return QFileDialog::getOpenFileNames(owner, request.caption, request.folder, request.filter);
}

}
