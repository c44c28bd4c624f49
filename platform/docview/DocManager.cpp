/*
 * Holds the templates and reaches the open documents through them, keeping no document list of its
 * own. New and newly opened documents come from the first template; a path that is already open
 * leads back to its document. Closing and saving walk a list collected at the start of the call.
 */
#include "platform/docview/DocManager.h"

#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/Frame.h"
#include "platform/docview/View.h"

#include <QFileInfo>
#include <QPointer>

namespace tw::docview {

DocManager::DocManager() = default;

DocManager::~DocManager()
{
    // The documents must go while the members still exist, because each one removes itself from
    // its template as it is destroyed.
    CloseAllDocuments();
}

DocTemplate* DocManager::AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate)
{
    docTemplate->SetDocManager(this);
    m_templates.push_back(std::move(docTemplate));
    // The pointer stays valid when the vector grows, since only the owning pointers move.
    return m_templates.back().get();
}

DocTemplate* DocManager::GetFirstTemplate() const
{
    return m_templates.empty() ? nullptr : m_templates.front().get();
}

QList<Document*> DocManager::GetDocuments() const
{
    QList<Document*> documents;
    for (const auto& docTemplate : m_templates)
        documents += docTemplate->GetDocuments();
    return documents;
}

Document* DocManager::OnFileNew()
{
    DocTemplate* docTemplate = GetFirstTemplate();
    return docTemplate ? docTemplate->OpenDocumentFile(QString()) : nullptr;
}

Document* DocManager::OpenDocumentFile(const QString& pathName)
{
    // Relative and absolute spellings of a path compare equal this way; links are not resolved.
    const QString canonical = QFileInfo(pathName).absoluteFilePath();
    for (Document* document : GetDocuments()) {
        if (!document->GetPathName().isEmpty() && QFileInfo(document->GetPathName()).absoluteFilePath() == canonical) {
            const QList<View*> views = document->GetViews();
            if (!views.isEmpty() && views.first()->GetParentFrame())
                views.first()->GetParentFrame()->raise();
            return document;
        }
    }
    DocTemplate* docTemplate = GetFirstTemplate();
    if (!docTemplate)
        return nullptr;
    // A document that opens takes its path, which enters the recent files.
    return docTemplate->OpenDocumentFile(pathName);
}

void DocManager::CloseAllDocuments()
{
    for (Document* document : GetDocuments()) {
        QPointer<Document> guard(document);
        if (guard)
            document->OnCloseDocument();
    }
}

bool DocManager::SaveAllModified()
{
    // The first false ends the loop: if the second of three documents is cancelled, the first may
    // already be saved and the third is not asked about.
    for (Document* document : GetDocuments()) {
        if (!document->SaveModified())
            return false;
    }
    return true;
}

}
