#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

#include <QMdiArea>

namespace tw::docview {

class DocManager;
class Document;
class Frame;
class View;

// Makes documents of one kind together with their frames and views.
class DocTemplate
{
public:
    using DocumentFactory = std::function<Document*()>;
    using FrameFactory = std::function<Frame*()>;
    using ViewFactory = std::function<View*(Document*)>;

    struct Strings
    {
        QString fileNewName; // base of the titles of new documents
        QString filterName;  // "Job Document (*.ext)"
        QString extension;   // with its dot
    };

    DocTemplate(Strings strings, DocumentFactory documentFactory, FrameFactory frameFactory, ViewFactory viewFactory);
    virtual ~DocTemplate();

    DocTemplate(const DocTemplate&) = delete;
    DocTemplate& operator=(const DocTemplate&) = delete;

    const Strings& GetStrings() const { return m_strings; }
    // Frames are added to this area; without one they are top-level windows.
    void SetMdiArea(QMdiArea* area) { m_area = area; }
    DocManager* GetDocManager() const { return m_manager; }
    void SetDocManager(DocManager* manager) { m_manager = manager; }

    // A new document (empty path) or the document read from the path, shown
    // in a new frame; null (and nothing left behind) when the document's new
    // or open step failed.
    Document* OpenDocumentFile(const QString& pathName, bool makeVisible = true);
    // A further frame and view for an open document, not yet shown.
    Frame* CreateNewFrame(Document* document);
    void InitialUpdateFrame(Frame* frame, bool makeVisible = true);

    QList<Document*> GetDocuments() const;
    void AddDocument(Document* document);
    void RemoveDocument(Document* document);

private:
    QString NextUntitledName();

    Strings m_strings;
    DocumentFactory m_documentFactory;
    FrameFactory m_frameFactory;
    ViewFactory m_viewFactory;
    QPointer<QMdiArea> m_area;
    DocManager* m_manager = nullptr;
    QList<QPointer<Document>> m_documents;
    int m_untitledCount = 0;
};

}
