/*
 * Follows documents through the whole cycle of creating, opening, updating, saving and closing,
 * with a manager, one template and an MDI area as in a running program. The template's factories
 * supply a TestDocument, which can be told to fail and notes its saves, and a TestView, which
 * writes what it receives into the fixture's log. Questions and file choices are answered by
 * scripted messages. Posted messages and deferred deletions wait until deliverPostedEvents runs,
 * so tests call it before they look at their effects.
 */
#include "platform/docview/DocManager.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Document.h"
#include "platform/docview/Frame.h"
#include "platform/docview/View.h"
#include "platform/settings/IniSettings.h"

#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <QCoreApplication>
#include <QFile>
#include <QMdiArea>
#include <gtest/gtest.h>

using namespace tw::docview;

namespace {

class TestDocument : public Document
{
public:
    bool newSucceeds = true;
    // The base class opens first, so a path ending in "bad.job" stands for a failure that comes
    // after the document has begun to load.
    bool OnOpenDocument(const QString& path) override { return Document::OnOpenDocument(path) && !path.endsWith("bad.job"); }
    QStringList saved;
    bool OnNewDocument() override { return Document::OnNewDocument() && newSucceeds; }
    // The path is noted before the base class saves, so the list counts attempts that got this
    // far, not successes.
    bool OnSaveDocument(const QString& path) override
    {
        saved << path;
        return Document::OnSaveDocument(path);
    }
};

class TestView : public View
{
public:
    // The log belongs to the fixture and has to outlive the view. The view's name is read when a
    // line is written, so it can be set after construction.
    explicit TestView(QStringList* log) : m_log(log) {}
    void OnUpdate(View*, qintptr hint, QObject*) override { *m_log << QStringLiteral("%1 hint %2").arg(objectName()).arg(hint); }
    void OnViewMessage(const ViewMessage& message) override
    {
        *m_log << QStringLiteral("%1 message %2/%3").arg(objectName()).arg(message.id).arg(message.wParam);
    }

private:
    QStringList* m_log;
};

// Without a running event loop, the first call leaves deferred deletions in the queue; the second
// asks for them by type.
void deliverPostedEvents()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct DocViewTest : ::testing::Test
{
    // Declared first and so destroyed last: views still held by the area or the manager's
    // documents can write to it until they are gone.
    QStringList log;
    bool nextNewSucceeds = true;
    QMdiArea area;
    DocManager manager;
    // The manager owns the template; this is only a pointer for the tests.
    DocTemplate* docTemplate = nullptr;

    DocViewTest()
    {
        // The document factory reads nextNewSucceeds when it runs, so a test sets the flag before
        // asking for a new document.
        docTemplate = manager.AddDocTemplate(std::make_unique<DocTemplate>(
            DocTemplate::Strings{"Job", "Job Document(*.job)", ".job"},
            [this] {
                auto* document = new TestDocument;
                document->newSucceeds = nextNewSucceeds;
                return document;
            },
            [] { return new Frame; },
            [this](Document*) { return new TestView(&log); }));
        docTemplate->SetMdiArea(&area);
    }

    // Opens one more window on a document. The name is given before the initial update, so
    // anything logged from then on carries it.
    TestView* addView(Document* document, const QString& name)
    {
        Frame* frame = docTemplate->CreateNewFrame(document);
        frame->GetActiveView()->setObjectName(name);
        docTemplate->InitialUpdateFrame(frame);
        return static_cast<TestView*>(frame->GetActiveView());
    }
};

}

TEST_F(DocViewTest, ANewDocumentGetsAnUntitledNameAFrameAndAView)
{
    Document* document = manager.OnFileNew();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->GetTitle(), "Job1");
    ASSERT_EQ(document->GetViews().size(), 1);
    Frame* frame = document->GetViews().first()->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), "Job1");
    EXPECT_EQ(area.subWindowList().size(), 1);
    // The number in an untitled name goes up with each new document, even while the first is still
    // open.
    EXPECT_EQ(manager.OnFileNew()->GetTitle(), "Job2");
}

TEST_F(DocViewTest, AFailedNewStepLeavesNoDocumentAndNoWindow)
{
    nextNewSucceeds = false;
    EXPECT_EQ(manager.OnFileNew(), nullptr);
    EXPECT_TRUE(manager.GetDocuments().isEmpty());
    // A window waiting for deferred deletion would still be listed, so the queue is emptied before
    // counting.
    deliverPostedEvents();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(DocViewTest, ViewsHearOfChangesSentAtOnceOrPostedInOrder)
{
    Document* document = manager.OnFileNew();
    document->GetViews().first()->setObjectName("a");
    TestView* b = addView(document, "b");
    TestView* c = addView(document, "c");
    // Opening the views may have logged initial updates, which are not part of this test.
    log.clear();

    // The view passed as sender is left out, since it made the change itself.
    document->UpdateAllViews(b, 1);
    EXPECT_EQ(log, QStringList({"a hint 1", "c hint 1"}));
    log.clear();

    // 132 is posted before 130 is sent, yet only 130 arrives at once; the posted ones wait in the
    // queue.
    document->PostViewMessage({132, 1, 0});
    document->SendViewMessage({130, 0, 0});
    document->PostViewMessage({143, 0, 0});
    EXPECT_EQ(log, QStringList({"a message 130/0", "b message 130/0", "c message 130/0"}));
    log.clear();
    delete c->GetParentFrame(); // a view gone before the loop runs misses its posted messages
    deliverPostedEvents();
    // Posted messages go out one after the other, each to all remaining views, before the next
    // begins.
    EXPECT_EQ(log, QStringList({"a message 132/1", "b message 132/1", "a message 143/0", "b message 143/0"}));
}

TEST_F(DocViewTest, ClosingTheLastFrameAsksToSaveAndClosesTheDocument)
{
    tw::test::ScriptedMessages messages;
    // This guarded pointer turns null when the document is deleted, which lets the test see that
    // moment.
    QPointer<Document> document = manager.OnFileNew();
    TestView* second = addView(document, "second");
    document->SetModifiedFlag(true);

    // Another frame is left: no question.
    EXPECT_TRUE(second->GetParentFrame()->close());
    deliverPostedEvents();
    ASSERT_TRUE(document);
    ASSERT_EQ(document->GetViews().size(), 1);

    Frame* last = document->GetViews().first()->GetParentFrame();
    // Cancel stops the close: the window refuses and the document stays alive.
    messages.expectMessage("Save changes to Job1?", tw::ui::IDCANCEL);
    EXPECT_FALSE(last->close());
    EXPECT_TRUE(document);

    // No gives up the changes. The document is gone as soon as close() returns, while its window
    // may need the deferred deletion below.
    messages.expectMessage("Save changes to Job1?", tw::ui::IDNO);
    EXPECT_TRUE(last->close());
    EXPECT_FALSE(document);
    deliverPostedEvents();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(DocViewTest, SaveAsAsksForANameAndTheDocumentTakesIt)
{
    tw::test::ScriptedMessages messages;
    tw::test::TempFolder folder;
    auto* document = static_cast<TestDocument*>(manager.OnFileNew());
    document->SetModifiedFlag(true);

    // An empty choice means that the file dialog was cancelled, so saving fails and the document
    // stays untitled.
    messages.expectFileChoice(tw::ui::FileRequest::SaveFile, QString());
    EXPECT_FALSE(document->DoFileSave());
    EXPECT_TRUE(document->GetPathName().isEmpty());

    const QString path = folder.filePath("site.job");
    messages.expectFileChoice(tw::ui::FileRequest::SaveFile, path);
    EXPECT_TRUE(document->DoFileSave());
    EXPECT_EQ(document->saved, QStringList{path});
    EXPECT_EQ(document->GetPathName(), path);
    EXPECT_EQ(document->GetTitle(), "site.job");
    EXPECT_EQ(document->GetViews().first()->GetParentFrame()->windowTitle(), "site.job");
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(manager.GetRecentFileList().Files(), QStringList{path});

    // With a path, saving asks nothing.
    EXPECT_TRUE(document->DoFileSave());
    // The second save went to the known path; no further file choice was scripted for it.
    EXPECT_EQ(document->saved.size(), 2);

    // A name typed without an extension gets the template's.
    messages.expectFileChoice(tw::ui::FileRequest::SaveFile, folder.filePath("north"));
    // An empty path makes DoSave ask for a name. The answer "north" becomes "north.job" through
    // the template's extension.
    EXPECT_TRUE(document->DoSave(QString()));
    EXPECT_EQ(document->GetPathName(), folder.filePath("north.job"));
}

// Saving onto another open document's file, by its name or through a link,
// would take that file from under it: refused with a box, nothing saved.
// Onto its own file through a link a document saves as ever.
TEST_F(DocViewTest, SaveAsOntoAnotherOpenDocumentsFileIsRefused)
{
    tw::test::ScriptedMessages messages;
    tw::test::TempFolder folder;
    folder.write("site.job", "site");
    // The link's target is given by name alone and is resolved from the folder the link is in.
    ASSERT_TRUE(QFile::link("site.job", folder.filePath("alias.job")));
    Document* site = manager.OpenDocumentFile(folder.filePath("site.job"));
    ASSERT_NE(site, nullptr);
    auto* other = static_cast<TestDocument*>(manager.OnFileNew());
    for (const char* name : {"site.job", "alias.job"}) {
        messages.expectMessage("is the file of the open document " + folder.filePath("site.job"));
        EXPECT_FALSE(other->DoSave(folder.filePath(name)));
    }
    // The refusal comes before OnSaveDocument is reached, so the other document's file still holds
    // its old bytes.
    EXPECT_TRUE(other->saved.isEmpty());
    EXPECT_EQ(folder.read("site.job"), "site");

    EXPECT_TRUE(static_cast<TestDocument*>(site)->DoSave(folder.filePath("alias.job")));
}

TEST_F(DocViewTest, CloseAllDocumentsClosesEveryWindowWithoutAsking)
{
    tw::test::ScriptedMessages messages;
    // A modified document would normally raise the save question; none is scripted here.
    manager.OnFileNew()->SetModifiedFlag(true);
    // The second document has two windows, so closing has to deal with more than one frame per
    // document.
    addView(manager.OnFileNew(), "more");
    manager.CloseAllDocuments();
    EXPECT_TRUE(manager.GetDocuments().isEmpty());
    deliverPostedEvents();
    EXPECT_TRUE(area.subWindowList().isEmpty());
}

TEST_F(DocViewTest, OpeningAFileAlreadyOpenRaisesItsDocumentAndFailedOpensLeaveNothing)
{
    tw::test::TempFolder folder;
    // Nothing was written at this path: a document opens here without a file on disk, and below it
    // is the name "bad.job" alone that makes the open fail.
    Document* opened = manager.OpenDocumentFile(folder.filePath("site.job"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetTitle(), "site.job");
    EXPECT_EQ(manager.OpenDocumentFile(folder.filePath("site.job")), opened);
    EXPECT_EQ(manager.GetDocuments().size(), 1);

    EXPECT_EQ(manager.OpenDocumentFile(folder.filePath("bad.job")), nullptr);
    EXPECT_EQ(manager.GetDocuments().size(), 1);
    // A failed open must not enter the recent files.
    EXPECT_EQ(manager.GetRecentFileList().Files(), QStringList{folder.filePath("site.job")});
    deliverPostedEvents();
    EXPECT_EQ(area.subWindowList().size(), 1);
}

TEST(RecentFileListTest, KeepsTheEightNewestWithoutRepeatsAndStoresThem)
{
    RecentFileList list;
    for (int i = 1; i <= 10; ++i)
        list.Add(QStringLiteral("/jobs/%1.twd").arg(i));
    // Ten additions leave 10 down to 3. Adding 5 again moves it to the front instead of storing it
    // twice, so the list keeps eight entries and 3 does not drop out.
    list.Add("/jobs/5.twd");
    EXPECT_EQ(list.Files(), QStringList({"/jobs/5.twd", "/jobs/10.twd", "/jobs/9.twd", "/jobs/8.twd", "/jobs/7.twd",
                                         "/jobs/6.twd", "/jobs/4.twd", "/jobs/3.twd"}));

    tw::settings::IniSettings settings;
    list.WriteList(settings);
    // The stored keys count from 1, with the newest file first, so reading them in order restores
    // the same list.
    EXPECT_EQ(settings.value("Recent File List/File1").toString(), "/jobs/5.twd");
    RecentFileList readBack;
    readBack.ReadList(settings);
    EXPECT_EQ(readBack.Files(), list.Files());
}
