/*
 * Builds a document, its view and its frame from the factories and tracks the documents with
 * pointers that turn null when one is destroyed. OpenDocumentFile connects all three before it
 * loads anything, then updates and shows the frame only once loading succeeded. The document
 * points back to its template so that it can remove itself on destruction.
 */
#include "platform/docview/DocTemplate.h"

#include "platform/docview/Document.h"
#include "platform/docview/Frame.h"
#include "platform/docview/View.h"

#include <QMdiArea>

namespace tw::docview {

DocTemplate::DocTemplate(Strings strings, DocumentFactory documentFactory, FrameFactory frameFactory,
                         ViewFactory viewFactory)
    : m_strings(std::move(strings))
    , m_documentFactory(std::move(documentFactory))
    , m_frameFactory(std::move(frameFactory))
    , m_viewFactory(std::move(viewFactory))
{
}

DocTemplate::~DocTemplate()
{
    // A document that outlives the template must not call RemoveDocument on it from its own
    // destructor.
    for (Document* document : GetDocuments())
        document->SetDocTemplate(nullptr);
}

QList<Document*> DocTemplate::GetDocuments() const
{
    QList<Document*> documents;
    for (const QPointer<Document>& document : m_documents) {
        if (document)
            documents.append(document.data());
    }
    return documents;
}

void DocTemplate::AddDocument(Document* document)
{
    m_documents.append(document);
    document->SetDocTemplate(this);
}

void DocTemplate::RemoveDocument(Document* document)
{
    m_documents.removeAll(document);
    // Entries of documents that are already destroyed have become null and are dropped here too.
    m_documents.removeAll(nullptr);
}

QString DocTemplate::NextUntitledName()
{
    // The count is raised before use and is not lowered again: a base name of "Job" gives "Job1",
    // then "Job2", even after the first is closed.
    return m_strings.fileNewName + QString::number(++m_untitledCount);
}

Frame* DocTemplate::CreateNewFrame(Document* document)
{
    // The frame factory is optional, but the view factory must be set.
    Frame* frame = m_frameFactory ? m_frameFactory() : new Frame;
    View* view = m_viewFactory(document);
    document->AddView(view);
    frame->SetView(view);
    if (m_area)
        m_area->addSubWindow(frame);
    return frame;
}

void DocTemplate::InitialUpdateFrame(Frame* frame, bool makeVisible)
{
    // The view gets its initial update before the frame is shown.
    if (View* view = frame->GetActiveView())
        view->OnInitialUpdate();
    if (makeVisible)
        frame->show();
}

Document* DocTemplate::OpenDocumentFile(const QString& pathName, bool makeVisible)
{
    Document* document = m_documentFactory();
    AddDocument(document);
    Frame* frame = CreateNewFrame(document);
    QPointer<Document> guard(document);
    bool ready = false;
    if (pathName.isEmpty()) {
        // The title is set first because the base OnNewDocument clears the path but leaves the
        // title alone.
        document->SetTitle(NextUntitledName());
        ready = document->OnNewDocument();
    } else {
        ready = document->OnOpenDocument(pathName);
        // The path is taken only after a successful read, so a file that failed to open does not
        // enter the recent files.
        if (ready && guard)
            document->SetPathName(pathName);
    }
    if (!ready || !guard) {
        // Deleting the frame deletes its view, the document's only one, and
        // so the document.
        delete frame;
        return nullptr;
    }
    InitialUpdateFrame(frame, makeVisible);
    return document;
}

}
