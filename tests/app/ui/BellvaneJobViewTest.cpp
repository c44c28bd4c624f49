/*
 * Works the job window as a user would, by double-clicks and the Delete key on its tree, closing
 * windows and dragging on the layout, and checks the tree, the document, the child windows and the
 * boxes that follow. The plain tests start on small jobs with chosen recording times. The
 * correlation tests start the demo job on an edited copy of the pipe-materials database, so that
 * certain pipes have no usable filter band. The document and its view exist only between a start
 * and the closing of the job.
 */
#include "ShellFixture.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/MainFrame.h"
#include "app/ui/NoDocMenu.h"
#include "common/AppSettings.h"
#include "correlation/ui/CorrelationFrame.h"
#include "document/LoggerData.h"
#include "document/PipeDatabaseFixture.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/ui/PipeLayoutFrame.h"
#include "layout/ui/PipeLayoutView.h"
#include "platform/text/Cp1252.h"

#include "fixtures/Picture.h"
#include "fixtures/PicturedBoxes.h"
#include "fixtures/ScriptedMessages.h"

#include <QFile>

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
    // Looked up anew at each call, so it follows a change of job. It needs an open document: once
    // the job is closed there is no view to return.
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
    // The key goes to the tree and acts on its current item, so Select has to come first.
    void PressDelete() { QTest::keyClick(View().Tree(), Qt::Key_Delete); }
    // The demo job started on `database`, a copy of the default
    // pipe-materials database that `change` edited; the boxes that tell of
    // each material whose band row it refused are expected as it opens.
    void StartDemoOn(const QString& database, const QString& change, int refusedMaterials)
    {
        // QFile::copy does not overwrite, so each call needs a database name that is new in the
        // test's folder. The edit is made on the copy, and the default database stays as it is for
        // other tests.
        ASSERT_TRUE(QFile::copy(ScopedPipeDatabase::DefaultDatabaseFile(), database));
        MakeDatabase(database, {change});
        // Long enough for one segment of the correlation window's transform
        // over the demo's longest path.
        ASSERT_NO_FATAL_FAILURE(WriteDemoWithDatabase(database, 2.0));
        // The last run's settings file would name its database.
        WriteConfig([&database](CAppSettings& settings) {
            settings.pipeMaterialsDatabaseFilename = QFile::encodeName(database);
        });
        // Lives only until this method returns, so the boxes of the start are answered here and do
        // not mix with those a test collects later. A material whose row is deleted, not refused,
        // brings no box, hence the count of 0 for such changes.
        ScriptedMessages startUp;
        for (int material = 0; material < refusedMaterials; ++material)
            startUp.expectMessage("is not used for its column [Upper BPF]");
        ASSERT_TRUE(Start({m_folder.filePath("demo.twd")}));
    }
    int CorrelationWindowCount()
    {
        int count = 0;
        // The area also holds the job window and any layout or waveform windows. The cast gives
        // null for those, so only correlation windows are counted.
        for (QMdiSubWindow* window : App().GetMainFrame()->MdiArea()->subWindowList())
            count += qobject_cast<CCorrelationFrame*>(window) ? 1 : 0;
        return count;
    }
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
    // Two loggers with two sets each make four recordings, but the June set is in both, so three
    // items are left.
    EXPECT_EQ(View().GetRecordingItemCount(), 3);
    QTreeWidgetItem* node = View().RecordingSetsItem()->child(0);
    ASSERT_EQ(node->childCount(), 2);
    EXPECT_EQ(node->child(0)->text(0), "Correlation");
    EXPECT_EQ(node->child(1)->text(0), "Sampled Data");
    EXPECT_FALSE(node->isExpanded());
    // An item below a set leads to the start time of that set; an item outside the sets gives an
    // empty one.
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
    // The import is called on the document directly, without the command around it, so the test
    // itself tells the views that the loggers changed. The tree is rebuilt on this hint.
    GetCurrentDocument()->UpdateAllViews(nullptr, CBellvaneDoc::kHintLoggersChanged);
    EXPECT_EQ(SetTexts(), (QStringList{kFebruary2005}));
    EXPECT_EQ(View().GetRecordingItemCount(), 1);
}

TEST_F(JobViewTest, DeleteAsksOnlyOnARecordingSet)
{
    const QString job = MakeJob("job.twd", {{"7", {kMarch2004, kJune2005}}, {"12", {kMarch2004, kJune2005}}});
    ASSERT_TRUE(Start({job}));
    ScriptedMessages messages;
    // Neither an item below a set nor the layout item may bring up the question. No answer is
    // scripted for them, and the list of shown boxes must stay empty.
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

    // Selected again, so that the second press does not depend on what the declined question did
    // to the selection.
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
    // The question still comes first; only after a yes is it found that logger 12 has no such set.
    // The refusal is thus the second box, index 1 in the list.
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
    // With WA_DeleteOnClose the window is deleted later, from the event loop, so the count is
    // waited for. The window pointer must not be used after the close.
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
    // With the job gone the main window is back to the menu it has when no document is open.
    EXPECT_TRUE(App().GetNoDocMenu()->IsInstalledIn(*App().GetMainFrame()->menuBar()));
}

TEST_F(JobViewTest, ClosingTheJobWindowAsksAboutChangesWhileOtherWindowsAreOpen)
{
    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kMarch2004}}})}));
    // The second child of a set is its Sampled Data item, which opens a waveform window. That
    // gives the job a window besides its own, the case in which closing the job window alone must
    // still ask.
    View().OnTreeDblClk(View().RecordingSetsItem()->child(0)->child(1));
    ASSERT_GT(App().GetMainFrame()->MdiArea()->subWindowList().size(), 1) << "a waveform window is open";
    CBellvaneDoc* job = GetCurrentDocument();
    job->SetModifiedFlag(true);
    QMdiSubWindow* jobWindow = FrameWindowOf(&View());

    ScriptedMessages messages;
    messages.expectMessage("Save changes", tw::ui::IDCANCEL);
    // The cancelled close leaves the window in place, so the same pointer can be closed again
    // below.
    jobWindow->close();
    EXPECT_EQ(GetCurrentDocument(), job) << "a cancelled question keeps the job and its windows";

    messages.expectMessage("Save changes", tw::ui::IDNO);
    jobWindow->close();
    // The other windows of the job close along with it, which may need the event loop, so both the
    // document and the windows are waited for.
    EXPECT_TRUE(WaitFor([] { return GetCurrentDocument() == nullptr; }));
    EXPECT_TRUE(WaitFor([this] { return App().GetMainFrame()->MdiArea()->subWindowList().isEmpty(); }));
}

// The Correlation item of a recording set opens on the first pair the
// exhaustive run would correlate. On the demo job 101-102 is cast iron, the
// rest ductile iron. With cast iron's band refused, every path over 101-102
// is refused: the refusal of 101-102 is told once and the window opens on
// 102-103; with every band refused, the box alone. With cast iron's bands
// deleted, 101-102 alone has no band at all; 101-103 takes ductile iron's.
TEST_F(JobViewTest, CorrelationFromTheTreeOpensOnAPairTheTablesCanServe)
{
    // Each row gives the edit to the database, how many materials are refused at the start, the
    // reason with %1 for the database's path, and the pair the window should open on. A pair
    // without loggers means that no window opens.
    const struct
    {
        const char* name;
        const char* change;
        int refusedMaterials;
        const char* why;
        CLoggerPair opened;
    } rows[] = {
        {"cast-iron-band-refused", "UPDATE [Band Pass Filters] SET [Upper BPF] = '' WHERE [Material] = 2", 1,
         "the pipe-materials database \"%1\" cannot serve the pipes of the path: table [Band Pass Filters] holds "
         "\"\" in column [Upper BPF] of the row of [Material] 2, which is not a number",
         {"102", "103", {}}},
        {"every-band-refused", "UPDATE [Band Pass Filters] SET [Upper BPF] = '' WHERE [Material] IN (2, 3)", 2,
         "the pipe-materials database \"%1\" cannot serve the pipes of the path: table [Band Pass Filters] holds "
         "\"\" in column [Upper BPF] of the row of [Material] 2, which is not a number",
         {}},
        {"cast-iron-bands-deleted", "DELETE FROM [Band Pass Filters] WHERE [Material] = 2", 0,
         "the pipe-materials database \"%1\" holds no band-pass filter bands for the material of its pipes",
         {"101", "103", {}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString database = m_folder.filePath(QString::fromLatin1(row.name) + ".db");
        ASSERT_NO_FATAL_FAILURE(StartDemoOn(database, QString::fromLatin1(row.change), row.refusedMaterials));
        const int windowsBefore = App().GetMainFrame()->MdiArea()->subWindowList().size();
        QStringList told;
        {
            // Set up only around the double-click, so the boxes told of at the start are not
            // counted. Its texts are taken before it ends.
            PicturedBoxes boxes(QStringLiteral("job-tree-correlation-%1-box").arg(row.name));
            View().OnTreeDblClk(View().RecordingSetsItem()->child(0)->child(0));
            told = boxes.texts();
        }
        // Once: the pair the window would have shown.
        ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
        // The pair named is 101 and 102 in every row, even when other pairs are refused as well:
        // only the first one tried is told.
        EXPECT_EQ(told[0], QStringLiteral("Loggers 101 and 102 cannot be correlated: %1.")
                               .arg(QString::fromLatin1(row.why).arg(database)));
        const QList<QMdiSubWindow*> windows = App().GetMainFrame()->MdiArea()->subWindowList();
        if (row.opened.loggerA.isEmpty()) {
            EXPECT_EQ(windows.size(), windowsBefore) << "no window without a pair";
        } else {
            // The area lists its windows in the order of their creation, so the one just opened is
            // the last.
            auto* frame = qobject_cast<CCorrelationFrame*>(windows.value(windows.size() - 1));
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(frame->isVisible());
            const CLoggerPair& shown = frame->GetView()->GetPair();
            EXPECT_EQ(shown.loggerA, row.opened.loggerA);
            EXPECT_EQ(shown.loggerB, row.opened.loggerB);
            SavePicture(*App().GetMainFrame(), QStringLiteral("job-tree-correlation-%1").arg(row.name));
        }
        // The next row needs a start of its own, as its database is named in the settings and read
        // by a new run.
        Stop();
    }
}

// Ctrl held, a drag on the layout from logger 101 to 102, whose pipe is of a
// material the database holds no band of: one box names the pair, the file
// and why, in the words of the matrix's cell, and no window opens.
TEST_F(JobViewTest, TheLayoutsPairGestureOverAMaterialWithoutBandsSaysWhyOnce)
{
    const QString database = m_folder.filePath("without-cast-iron-bands.db");
    ASSERT_NO_FATAL_FAILURE(StartDemoOn(database, "DELETE FROM [Band Pass Filters] WHERE [Material] = 2", 0));
    m_acceptRecordingChoice = true;
    View().OnTreeDblClk(View().LayoutItem());
    auto* layout = qobject_cast<CPipeLayoutFrame*>(View().GetLayoutWindow());
    ASSERT_NE(layout, nullptr);
    CPipeLayoutView* view = layout->GetView();
    const auto at = [&](const QByteArray& id) {
        // A logger's position is in layout coordinates and the mouse works in the view's, so it is
        // converted by the model of the window now open. The layout must therefore be shown before
        // this is called.
        const CLoggerData* logger = GetCurrentDocument()->GetLoggerMap().FindLogger(id);
        return view->Model().LayoutToClient(QPoint(logger->x, logger->y));
    };
    const QPoint from = at("101");
    const QPoint to = at("102");
    // Both loggers have to lie in the visible part of the view, or the drag would not be one that
    // a user could make.
    ASSERT_TRUE(view->rect().contains(from) && view->rect().contains(to));
    const int windowsBefore = CorrelationWindowCount();
    QStringList told;
    {
        PicturedBoxes boxes(QStringLiteral("layout-pair-gesture-without-bands-box"));
        // Control is given with the press and the release; the move in between takes no modifier.
        // The drag runs from one logger's exact point to the other's, so both ends hit.
        QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, from);
        QTest::mouseMove(view, to);
        QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, to);
        told = boxes.texts();
    }
    // A single box for the whole drag: neither the move nor the release may tell the reason a
    // second time.
    ASSERT_EQ(told.size(), 1) << told.join('\n').toStdString();
    EXPECT_EQ(told[0], QStringLiteral("Loggers 101 and 102 cannot be correlated: the pipe-materials database \"%1\" "
                                      "holds no band-pass filter bands for the material of its pipes.")
                           .arg(database));
    // Compared by the count of correlation windows, as the layout window is open too. It is waited
    // for, since windows may come and go only as events are handled.
    EXPECT_TRUE(WaitFor([&] { return CorrelationWindowCount() == windowsBefore; }));
    SavePicture(*App().GetMainFrame(), QStringLiteral("layout-pair-gesture-without-bands"));
}

}
}
