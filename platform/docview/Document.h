#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "platform/text/WriteTarget.h"

#include <memory>
#include <optional>

namespace tw::text {
class GuardedFile;
}

namespace tw::docview {

class DocTemplate;
class Frame;
class View;

// A private message from a document to its views. Each view picks the ones
// meant for it by id; `wParam` and `lParam` carry what the id defines.
struct ViewMessage
{
    int id = 0;
    qintptr wParam = 0;
    qintptr lParam = 0;
};

// A document: the data of one file, its path and title, its modified flag
// and the views that show it. Views are told of changes with a hint
// (UpdateAllViews) or with view messages, sent at once or posted through the
// event loop; posted messages reach the views in the order they were posted.
//
// A document is owned by its views' frames: when its last view goes, the
// document closes and deletes itself. While it is open, its file is guarded:
// no writer but its own save replaces it (see tw::text::GuardedFile). The
// file is found once, when it is read or saved under a new name; its saves
// and the files written beside it go to the folder found then, whatever the
// links of its path come to name later.
class Document : public QObject
{
    Q_OBJECT

public:
    Document();
    ~Document() override;

    QString GetPathName() const { return m_pathName; }
    // The document's file as it was found when it was read or last saved
    // under its path; not valid without a path.
    const text::WriteTarget& GetFile() const { return m_place.file; }
    // Where a file named `name` beside the document's path goes: into the
    // folder that held the path's last name when the file was found.
    text::WriteTarget GetBeside(const QByteArray& name) const { return m_place.named.Beside(name); }
    // Takes the path and the file's name as the title; `addToRecentFiles`
    // also puts the path at the top of the recent-file list.
    virtual void SetPathName(const QString& pathName, bool addToRecentFiles = true);
    QString GetTitle() const { return m_title; }
    virtual void SetTitle(const QString& title);

    bool IsModified() const { return m_modified; }
    virtual void SetModifiedFlag(bool modified = true);

    DocTemplate* GetDocTemplate() const { return m_template; }
    void SetDocTemplate(DocTemplate* docTemplate) { m_template = docTemplate; }

    // The live views, in the order they were added.
    QList<View*> GetViews() const;
    bool HasView(const View* view) const;
    void AddView(View* view);
    void RemoveView(View* view);
    // Closes the document when it has no view left.
    void OnChangedViewList();

    // Tells every view but `sender` that the document changed.
    void UpdateAllViews(View* sender, qintptr hint = 0, QObject* hintObject = nullptr);
    // Handled by every view before this returns.
    void SendViewMessage(const ViewMessage& message);
    // Handled by every view that still exists when the event loop delivers it.
    void PostViewMessage(const ViewMessage& message);

    // The file roads; each answers whether it succeeded.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const QString& pathName);
    virtual bool OnSaveDocument(const QString& pathName);
    // Closes every frame of the document, then deletes the document.
    virtual void OnCloseDocument();
    // Save (empty path: ask for a name) or, with replace false, save a copy.
    virtual bool DoSave(const QString& pathName, bool replace = true);
    bool DoFileSave();
    // Asks whether to save a modified document; false when the user cancels
    // or the save fails.
    virtual bool SaveModified();
    // Called before a frame of the document closes; the base asks to save
    // changes when it is the document's last frame.
    virtual bool CanCloseFrame(Frame* frame);
    // Called as a frame of the document closes.
    virtual void PreCloseFrame(Frame* frame);

protected:
    // A path as it was found once: the folder that holds its last name (a
    // last link kept) and the file that name leads to, from that folder.
    struct FilePlace
    {
        text::WriteTarget named;
        text::WriteTarget file;
        // The file as it was read or written there, when known.
        std::optional<text::FileIdentity> identity;
    };
    static FilePlace FindFile(const QString& pathName);
    // Where a save to `pathName` goes: the document's own place for its own
    // path, else the path as it is found now.
    FilePlace PlaceFor(const QString& pathName) const;
    // The place just read or written for `pathName`: a SetPathName of that
    // path takes it as the document's own instead of finding the path again.
    void HoldFile(const QString& pathName, FilePlace place);
    // The guard of the document's file, for its own save; null without a path.
    text::GuardedFile* FileGuard() const { return m_fileGuard.get(); }

    // The framework's save logic, proposing `proposedName` to the user when
    // no path is given.
    bool SaveAsProposing(const QString& pathName, bool replace, const QString& proposedName);
    // The name the Save As dialog starts from for a document without a path.
    QString NameFromTitle() const;

    // The sentences of the framework's boxes about the document, which a
    // program gives in its own texts; the framework's are English.
    // The question before a modified document `name` closes:
    virtual QString SaveChangesQuestion(const QString& name) const;
    // Why a save to `pathName` is refused when it is the file of the open
    // document `openPathName`:
    virtual QString FileOfOpenDocumentText(const QString& pathName, const QString& openPathName) const;

private:
    // A save onto another open document's file (under any name, or through
    // a link) would take that document's file from under it: refused with a
    // box, true.
    bool refuseFileOfAnotherDocument(const QString& pathName) const;
    // Guards the file of the current path, and no other.
    void guardFile();

    QString m_pathName;
    FilePlace m_place;
    QString m_heldPath;
    FilePlace m_held;
    std::unique_ptr<text::GuardedFile> m_fileGuard;
    QString m_title;
    bool m_modified = false;
    bool m_closing = false;
    DocTemplate* m_template = nullptr;
    QList<QPointer<View>> m_views;
};

}
