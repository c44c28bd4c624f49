/*
 * Manages a document's path, file guard, title, modified flag and views, and the steps of saving
 * and closing. A save runs from DoFileSave or DoSave through SaveAsProposing to the virtual
 * OnSaveDocument, and only then does SetPathName adopt a new path. An override can pass the place
 * it read or wrote through HoldFile, which the next SetPathName consumes. Closing detaches and
 * deletes the views' windows before the document deletes itself, so it must be allocated with new.
 */
#include "platform/docview/Document.h"

#include "platform/docview/DocManager.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Frame.h"
#include "platform/docview/View.h"
#include "platform/text/GuardedFile.h"
#include "platform/text/WriteTarget.h"
#include "platform/ui/MessageService.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>

namespace tw::docview {

Document::Document() = default;

Document::~Document()
{
    if (m_template)
        m_template->RemoveDocument(this);
}

void Document::SetPathName(const QString& pathName, bool addToRecentFiles)
{
    // The same path keeps the file found for it.
    const bool samePath = pathName == std::exchange(m_pathName, pathName);
    if (pathName.isEmpty())
        m_place = FilePlace();
    else if (m_held.file.IsValid() && pathName == m_heldPath)
        m_place = std::move(m_held);
    else if (!samePath || !m_place.file.IsValid())
        m_place = FindFile(pathName);
    // A held place serves one call only; one left for a different path must not be picked up
    // later.
    m_heldPath.clear();
    m_held = FilePlace();
    // The guard is built from the place, so the place has to be settled first.
    guardFile();
    SetTitle(QFileInfo(pathName).fileName());
    if (addToRecentFiles && m_template && m_template->GetDocManager())
        m_template->GetDocManager()->GetRecentFileList().Add(pathName);
}

void Document::SetTitle(const QString& title)
{
    m_title = title;
    for (View* view : GetViews()) {
        if (Frame* frame = view->GetParentFrame())
            frame->OnDocumentTitleChanged(title);
    }
}

void Document::SetModifiedFlag(bool modified)
{
    m_modified = modified;
}

QList<View*> Document::GetViews() const
{
    QList<View*> views;
    for (const QPointer<View>& view : m_views) {
        if (view)
            views.append(view.data());
    }
    return views;
}

bool Document::HasView(const View* view) const
{
    // The cast only matches the list's element type; the view is not changed.
    return view && GetViews().contains(const_cast<View*>(view));
}

void Document::AddView(View* view)
{
    if (!view || HasView(view))
        return;
    // A view belongs to one document at a time. RemoveView does not check for an empty list, so
    // taking a document's last view this way does not close it.
    if (view->m_document)
        view->m_document->RemoveView(view);
    m_views.append(view);
    view->m_document = this;
}

void Document::RemoveView(View* view)
{
    m_views.removeAll(view);
    // Null entries must go as well, because OnChangedViewList tests the raw list and a destroyed
    // view would still count.
    m_views.removeAll(nullptr);
    if (view && view->m_document == this)
        view->m_document = nullptr;
}

void Document::OnChangedViewList()
{
    // OnCloseDocument empties the list while it deletes windows, and the flag keeps that from
    // starting a second close.
    if (m_views.isEmpty() && !m_closing)
        OnCloseDocument();
}

void Document::UpdateAllViews(View* sender, qintptr hint, QObject* hintObject)
{
    for (View* view : GetViews()) {
        if (view != sender)
            view->OnUpdate(sender, hint, hintObject);
    }
}

void Document::SendViewMessage(const ViewMessage& message)
{
    // A QPointer per view: a handler may close other views of the document.
    const QList<QPointer<View>> views(m_views);
    for (const QPointer<View>& view : views) {
        if (view)
            view->OnViewMessage(message);
    }
}

void Document::PostViewMessage(const ViewMessage& message)
{
    // Queued calls to one receiver run in the order they were queued; a view
    // destroyed before delivery drops its call.
    for (View* view : GetViews())
        QMetaObject::invokeMethod(view, [view, message] { view->OnViewMessage(message); }, Qt::QueuedConnection);
}

Document::FilePlace Document::FindFile(const QString& pathName)
{
    FilePlace place;
    place.named = text::WriteTarget(pathName, text::WriteTarget::LastLink::Kept);
    // The file is looked up from the folder just found rather than from the path again, so both
    // targets rest on the same folder.
    place.file = place.named.Beside(place.named.Name());
    return place;
}

Document::FilePlace Document::PlaceFor(const QString& pathName) const
{
    if (pathName != m_pathName || !m_place.file.IsValid())
        return FindFile(pathName);
    // The caller gets duplicates and the document keeps its own place. The identity is not passed
    // on.
    return FilePlace {m_place.named.Duplicate(), m_place.file.Duplicate(), std::nullopt};
}

void Document::HoldFile(const QString& pathName, FilePlace place)
{
    m_heldPath = pathName;
    m_held = std::move(place);
}

void Document::guardFile()
{
    // The old guard is released before the new one is made; a plain assignment would build the new
    // one while the old one still existed.
    m_fileGuard.reset();
    if (!m_pathName.isEmpty())
        m_fileGuard = std::make_unique<text::GuardedFile>(m_place.file, m_pathName, m_place.identity);
}

bool Document::OnNewDocument()
{
    // The path is cleared directly because SetPathName would also replace the untitled name with
    // an empty title.
    m_pathName.clear();
    m_place = FilePlace();
    guardFile();
    SetModifiedFlag(false);
    return true;
}

bool Document::OnOpenDocument(const QString&)
{
    // The base reads nothing and only clears the flag; an override does the actual reading.
    SetModifiedFlag(false);
    return true;
}

bool Document::OnSaveDocument(const QString&)
{
    SetModifiedFlag(false);
    return true;
}

void Document::OnCloseDocument()
{
    // Deleting the windows below can lead back here, and a second pass would delete the document
    // twice.
    if (m_closing)
        return;
    m_closing = true;
    for (View* view : GetViews()) {
        QWidget* window = view->GetParentFrame() ? static_cast<QWidget*>(view->GetParentFrame()) : view;
        // The view is detached before its window is deleted, so it no longer refers to this
        // document while it is being destroyed.
        m_views.removeAll(view);
        view->m_document = nullptr;
        window->hide();
        delete window;
    }
    // Nothing may touch the document after this, and neither may a caller once OnCloseDocument
    // returns.
    delete this;
}

QString Document::NameFromTitle() const
{
    QString name = m_title;
    // The name ends before the first space, #, %, semicolon, slash or backslash: "Job 1" becomes
    // "Job" plus the template's extension. A title that starts with one of these gives an empty
    // name without extension.
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
    if (cut >= 0)
        name.truncate(cut);
    if (m_template && !name.isEmpty())
        name += m_template->GetStrings().extension;
    return name;
}

bool Document::DoSave(const QString& pathName, bool replace)
{
    return SaveAsProposing(pathName, replace, m_pathName.isEmpty() ? NameFromTitle() : m_pathName);
}

bool Document::SaveAsProposing(const QString& pathName, bool replace, const QString& proposedName)
{
    QString newName = pathName;
    if (newName.isEmpty()) {
        const QString caption = replace ? QCoreApplication::translate("Document", "Save As")
                                        : QCoreApplication::translate("Document", "Save Copy As");
        QString filter;
        if (m_template)
            filter = m_template->GetStrings().filterName;
        newName = ui::messageService().chooseSaveFile(caption, proposedName, filter);
        // An empty answer means that no file was chosen, and counts as not saved.
        if (newName.isEmpty())
            return false;
        // A name typed without an extension gets the template's, or the
        // file would not show under the open dialog's filter.
        if (m_template && QFileInfo(newName).suffix().isEmpty())
            newName += m_template->GetStrings().extension;
    }
    // This check comes before OnSaveDocument so that a refused save writes nothing.
    if (refuseFileOfAnotherDocument(newName))
        return false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool saved = OnSaveDocument(newName);
    QApplication::restoreOverrideCursor();
    if (!saved)
        return false;
    // Only a successful save that replaces the document's file changes path, title and guard; a
    // saved copy leaves them as they were.
    if (replace)
        SetPathName(newName);
    return true;
}

bool Document::refuseFileOfAnotherDocument(const QString& pathName) const
{
    if (!m_template)
        return false;
    // The document's own path uses the place already found, while any other path is looked up now.
    const FilePlace target = PlaceFor(pathName);
    for (const Document* other : m_template->GetDocuments()) {
        // A document without a path has no guard and so cannot be in the way.
        if (other == this || !other->m_fileGuard || !other->m_fileGuard->Covers(target.file))
            continue;
        ui::messageService().showMessage(
            QCoreApplication::applicationName(),
            FileOfOpenDocumentText(pathName, other->GetPathName()),
            ui::MessageButtons::Ok, ui::MessageIcon::Warning);
        return true;
    }
    return false;
}

QString Document::SaveChangesQuestion(const QString& name) const
{
    return QCoreApplication::translate("Document", "Save changes to %1?").arg(name);
}

QString Document::FileOfOpenDocumentText(const QString& pathName, const QString& openPathName) const
{
    return QCoreApplication::translate("Document", "%1 is the file of the open document %2: it is not saved over.")
        .arg(pathName, openPathName);
}

bool Document::DoFileSave()
{
    // A missing file is written again under its path, but one that exists and is not writable
    // leads to the Save As dialog.
    if (m_pathName.isEmpty() || (QFile::exists(m_pathName) && !QFileInfo(m_pathName).isWritable()))
        return DoSave(QString());
    return DoSave(m_pathName);
}

bool Document::SaveModified()
{
    if (!IsModified())
        return true;
    const QString name = m_pathName.isEmpty() ? m_title : QFileInfo(m_pathName).fileName();
    const int answer = ui::messageService().showMessage(
        QCoreApplication::applicationName(), SaveChangesQuestion(name),
        ui::MessageButtons::YesNoCancel, ui::MessageIcon::Warning);
    if (answer == ui::IDCANCEL)
        return false;
    // Cancelling the Save As dialog also comes back as false here, which keeps the document open
    // just as Cancel does. Answering No returns true and leaves the modified flag set.
    if (answer == ui::IDYES)
        return DoFileSave();
    return true;
}

bool Document::CanCloseFrame(Frame* frame)
{
    for (View* view : GetViews()) {
        // A view in another frame keeps the document open, so nothing is asked: with frames A and
        // B, closing A passes silently and closing B then asks.
        if (view->GetParentFrame() != frame)
            return true;
    }
    return SaveModified();
}

void Document::PreCloseFrame(Frame*)
{
}

}
