#pragma once

#include "platform/docview/RecentFileList.h"

#include <memory>
#include <vector>

namespace tw::docview {

class DocTemplate;
class Document;

// The application's templates and open documents.
class DocManager
{
public:
    DocManager();
    ~DocManager();

    DocManager(const DocManager&) = delete;
    DocManager& operator=(const DocManager&) = delete;

    DocTemplate* AddDocTemplate(std::unique_ptr<DocTemplate> docTemplate);
    DocTemplate* GetFirstTemplate() const;

    // A new document from the first template.
    Document* OnFileNew();
    // Raises the document when the path is already open; otherwise opens it
    // with the first template and puts it in the recent-file list.
    Document* OpenDocumentFile(const QString& pathName);
    // Closes every document without asking.
    void CloseAllDocuments();
    // Asks about each modified document; false when the user cancelled.
    bool SaveAllModified();
    QList<Document*> GetDocuments() const;

    RecentFileList& GetRecentFileList() { return m_recentFiles; }

private:
    std::vector<std::unique_ptr<DocTemplate>> m_templates;
    RecentFileList m_recentFiles{8};
};

}
