#include "ShellFixture.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NoDocMenu.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/text/Cp1252.h"

#include "fixtures/ScriptedMessages.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

namespace tw::test {
namespace {

const QByteArray kMarch2004 = "Mar 01 2004, 09:00:00AM";
const QByteArray kFebruary2005 = "Feb 01 2005, 09:00:00AM";
const QByteArray kJune2005 = "Jun 10 2005, 11:30:00PM";

class JobViewTest : public ShellTest
{
protected:
    CBellvaneJobView& View() { return *CBellvaneJobView::Of(*GetCurrentDocument()); }
    QStringList SetTexts()
    {
        QStringList texts;
        QTreeWidgetItem* sets = View().RecordingSetsItem();
        for (int i = 0; i < sets->childCount(); ++i)
            texts << sets->child(i)->text(0);
        return texts;
    }
    void Select(QTreeWidgetItem* item) { View().Tree()->setCurrentItem(item); }
    void PressDelete() { QTest::keyClick(View().Tree(), Qt::Key_Delete); }
};

TEST_F(JobViewTest, TreeListsEachRecordingSetOnceByStartTime)
{
    // Text order would put March 2004 last; the loggers hold the sets in
    // different orders, and both hold the June set.
    const QString job = MakeJob("job.twd", {{"7", {kJune2005, kFebruary2005}}, {"12", {kMarch2004, kJune2005}}});
    ASSERT_TRUE(Start({job}));
    EXPECT_EQ(View().RootItem()->text(0), "Tidewhirl Job");
    EXPECT_TRUE(View().RootItem()->isExpanded());
    EXPECT_EQ(View().LayoutItem()->text(0), "Pipe Layout");
    EXPECT_EQ(View().RecordingSetsItem()->text(0), "Recording Sets");
    EXPECT_EQ(SetTexts(), (QStringList{kMarch2004, kFebruary2005, kJune2005}));
    EXPECT_EQ(View().GetRecordingItemCount(), 3);
    QTreeWidgetItem* node = View().RecordingSetsItem()->child(0);
    ASSERT_EQ(node->childCount(), 2);
    EXPECT_EQ(node->child(0)->text(0), "Correlation");
    EXPECT_EQ(node->child(1)->text(0), "Sampled Data");
    EXPECT_FALSE(node->isExpanded());
    EXPECT_EQ(View().FindRecordingSetByItem(node->child(1)), kMarch2004);
    EXPECT_TRUE(View().FindRecordingSetByItem(View().LayoutItem()).isEmpty());
}

TEST_F(JobViewTest, TreeFollowsAnImport)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(View().GetRecordingItemCount(), 0);
    m_folder.write("data.txt", "heading\nheading\n                    12\n                    -3\n");
    ASSERT_TRUE(GetCurrentDocument()->ImportDataFile(m_folder.filePath("data.txt"), "31", kFebruary2005, 4800,
                                                     CDataConvert::ParseDateText(kFebruary2005)));
    GetCurrentDocument()->UpdateAllViews(nullptr, CBellvaneDoc::kHintLoggersChanged);
    EXPECT_EQ(SetTexts(), (QStringList{kFebruary2005}));
    EXPECT_EQ(View().GetRecordingItemCount(), 1);
}

TEST_F(JobViewTest, DeleteAsksOnlyOnARecordingSet)
{
    const QString job = MakeJob("job.twd", {{"7", {kMarch2004, kJune2005}}, {"12", {kMarch2004, kJune2005}}});
    ASSERT_TRUE(Start({job}));
    ScriptedMessages messages;
    Select(View().RecordingSetsItem()->child(0)->child(0));
    PressDelete();
    Select(View().LayoutItem());
    PressDelete();
    EXPECT_TRUE(messages.shown().isEmpty());

    Select(View().RecordingSetsItem()->child(0));
    messages.expectMessage("Delete the recording set Mar 01 2004, 09:00:00AM from every logger?", tw::ui::IDNO);
    PressDelete();
    EXPECT_EQ(SetTexts().size(), 2);
    EXPECT_EQ(messages.shown().value(0).caption, "Please Confirm");

    Select(View().RecordingSetsItem()->child(0));
    messages.expectMessage("Delete the recording set", tw::ui::IDYES);
    PressDelete();
    EXPECT_EQ(SetTexts(), (QStringList{kJune2005}));
    EXPECT_TRUE(GetCurrentDocument()->IsModified());
    GetCurrentDocument()->SetModifiedFlag(false);
}

TEST_F(JobViewTest, SetThatSomeLoggerLacksCannotBeDeletedWhole)
{
    const QString job = MakeJob("job.twd", {{"7", {kMarch2004}}, {"12", {kJune2005}}});
    ASSERT_TRUE(Start({job}));
    ScriptedMessages messages;
    Select(View().RecordingSetsItem()->child(0));
    messages.expectMessage("Delete the recording set", tw::ui::IDYES);
    messages.expectMessage("The recording set could not be deleted.");
    PressDelete();
    EXPECT_EQ(messages.shown().value(1).caption, "Tidewhirl Error");
    GetCurrentDocument()->SetModifiedFlag(false);
}

TEST_F(JobViewTest, OpenWindowsAreForgottenAsTheyClose)
{
    ASSERT_TRUE(Start());
    auto* window = new QMdiSubWindow;
    window->setAttribute(Qt::WA_DeleteOnClose);
    App().GetMainFrame()->MdiArea()->addSubWindow(window);
    window->show();
    View().AddOpenWindow(window);
    EXPECT_EQ(View().GetOpenWindowCount(), 1);
    window->close();
    EXPECT_TRUE(WaitFor([this] { return View().GetOpenWindowCount() == 0; }));
}

TEST_F(JobViewTest, ClosingTheJobWindowClosesTheJob)
{
    ASSERT_TRUE(Start());
    QMdiSubWindow* jobWindow = FrameWindowOf(&View());
    ASSERT_NE(jobWindow, nullptr);
    EXPECT_EQ(jobWindow->size(), QSize(CBellvaneJobView::kFrameWidth, CBellvaneJobView::kFrameHeight));
    jobWindow->close();
    EXPECT_EQ(GetCurrentDocument(), nullptr);
    EXPECT_TRUE(App().GetNoDocMenu()->IsInstalledIn(*App().GetMainFrame()->menuBar()));
}

TEST_F(JobViewTest, ClosingTheJobWindowAsksAboutChangesWhileOtherWindowsAreOpen)
{
    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kMarch2004}}})}));
    View().OnTreeDblClk(View().RecordingSetsItem()->child(0)->child(1));
    ASSERT_GT(App().GetMainFrame()->MdiArea()->subWindowList().size(), 1) << "a waveform window is open";
    CBellvaneDoc* job = GetCurrentDocument();
    job->SetModifiedFlag(true);
    QMdiSubWindow* jobWindow = FrameWindowOf(&View());

    ScriptedMessages messages;
    messages.expectMessage("Save changes", tw::ui::IDCANCEL);
    jobWindow->close();
    EXPECT_EQ(GetCurrentDocument(), job) << "a cancelled question keeps the job and its windows";

    messages.expectMessage("Save changes", tw::ui::IDNO);
    jobWindow->close();
    EXPECT_TRUE(WaitFor([] { return GetCurrentDocument() == nullptr; }));
    EXPECT_TRUE(WaitFor([this] { return App().GetMainFrame()->MdiArea()->subWindowList().isEmpty(); }));
}

}
}
