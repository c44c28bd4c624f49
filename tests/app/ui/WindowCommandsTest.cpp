/*
 * Drives the running application through its command table, the job view's tree and its window
 * hooks, then checks which MDI child windows exist, how they are titled and whether the job stays
 * open. A typical test builds a job, starts the shell with it, runs a command and compares the
 * window list or the document with what it was before. Modal dialogs block the command that opens
 * them, so the code that answers them is queued on a timer beforehand. Message boxes are likewise
 * announced before the command that raises them. The matrix tests share a helper that first runs a
 * whole correlation matrix on a generated job.
 */
#include "ShellFixture.h"

#include "app/ui/BellvaneJobView.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/MainMenu.h"
#include "app/ui/WindowMenu.h"
#include "charts/ui/LoggerDetailsFrame.h"
#include "charts/ui/LoggerDetailsView.h"
#include "charts/ui/TemperatureFrame.h"
#include "charts/ui/TemperatureView.h"
#include "charts/ui/RecordingView.h"
#include "charts/ui/WaveformFrame.h"
#include "comms/SlotMap.h"
#include "comms/ui/LoggerListFrame.h"
#include "comms/ui/LoggerListView.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationGridCell.h"
#include "correlation/ui/CorrelationView.h"
#include "correlation/ui/ExhaustiveCorrelationFrame.h"
#include "correlation/ui/ExhaustiveCorrelationView.h"
#include "correlation/ui/PrintGrid.h"
#include "document/LoggerData.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/ui/LoggerIdentitiesDlg.h"
#include "layout/ui/PipeLayoutWarningDlg.h"
#include "correlation/ui/CorrelationWindowServices.h"
#include "common/AppSettings.h"
#include "platform/grid/GridCtrl.h"
#include "platform/commands/CommandTable.h"
#include "platform/docview/Frame.h"
#include "fixtures/Picture.h"
#include "tools/demojob/DemoJobMaker.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QDateTime>
#include <QTreeWidget>

namespace tw::test {
namespace {

// Serves both as the recording given to MakeJob and as the text looked for in window titles, so
// the two have to stay the same string.
const QByteArray kMarch = "Mar 01 2004, 09:00:00AM";

class WindowCommands : public ShellTest
{
protected:
    // subWindowList() gives creation order by default, so the last title belongs to the newest
    // window. Several tests rely on this when they take last().
    QStringList ChildTitles()
    {
        QStringList titles;
        for (QMdiSubWindow* window : App().GetMainFrame()->MdiArea()->subWindowList())
            titles << window->windowTitle();
        return titles;
    }
    // True means that the command was carried out, not that a window opened: a command that ends
    // in a "no recordings" message is also expected to return true.
    bool Run(int command) { return App().GetCommands().execute(command); }
};

TEST_F(WindowCommands, TemperatureWindowsGetUniqueTitles)
{
    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kMarch}}})}));
    ASSERT_TRUE(Run(CDocumentCommands::kCommandTemperature));
    // The second run has to open another window instead of raising the first. The first keeps the
    // plain title and the second gets ":2".
    ASSERT_TRUE(Run(CDocumentCommands::kCommandTemperature));
    EXPECT_TRUE(ChildTitles().contains("Temperature Data"));
    EXPECT_TRUE(ChildTitles().contains("Temperature Data:2"));
    QMdiSubWindow* window = App().GetMainFrame()->MdiArea()->subWindowList().last();
    EXPECT_EQ(window->size(), QSize(CDocumentCommands::kWindowWidth, CDocumentCommands::kWindowHeight));
    EXPECT_TRUE(App().GetMainFrame()->DeviceWatch().IsArmed()) << "the watch rests only while it is made";
    EXPECT_TRUE(App().GetMainMenu()->WindowMenu().actions().size() > 3) << "the window list shows it";
    // Closing it leaves the job open.
    window->close();
    // A closed window can stay in the MDI area until the event loop has run, so the title is
    // polled for instead of being checked straight after close().
    EXPECT_TRUE(WaitFor([this] { return !ChildTitles().contains("Temperature Data:2"); }));
    EXPECT_NE(GetCurrentDocument(), nullptr);
}

TEST_F(WindowCommands, LoggerDetailsOfTheChosenRecording)
{
    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kMarch}}})}));
    // Has to be set before the command runs: the title is checked right after Run() returns, so
    // the choice of recording must be settled by then.
    m_acceptRecordingChoice = true;
    ASSERT_TRUE(Run(CDocumentCommands::kCommandLoggerDetails));
    EXPECT_TRUE(ChildTitles().contains(CLoggerDetailsFrame::BaseTitle(kMarch))) << ChildTitles().join("|").toStdString();
}

TEST_F(WindowCommands, PairCorrelationOfTheChosenRecording)
{
    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kMarch}}, {"9", {kMarch}}})}));
    m_acceptRecordingChoice = true;
    // The job's own windows are in this count too, so the test compares the difference and not an
    // absolute number.
    const int before = App().GetMainFrame()->MdiArea()->subWindowList().size();
    // Four samples give no spectrum; the window still opens and says so.
    m_unexpectedBoxes.expectMessage("Logger 7: no spectrum");
    m_unexpectedBoxes.expectMessage("Logger 9: no spectrum");
    ASSERT_TRUE(Run(CDocumentCommands::kCommandPairCorrelation));
    EXPECT_EQ(App().GetMainFrame()->MdiArea()->subWindowList().size(), before + 1);
    EXPECT_TRUE(ChildTitles().last().startsWith("Pair Correlation")) << ChildTitles().join("|").toStdString();
}

TEST_F(WindowCommands, LoggerIdentitiesRenameTheJobsLoggerOnTheLayout)
{
    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kMarch}}, {"9", {kMarch}}})}));
    bool shown = false;
    // The zero timer cannot fire until an event loop runs, and the next one is the dialog's own,
    // inside Run() below. By then the dialog is the active modal widget. The flag shows afterwards
    // that the dialog really came up.
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<CLoggerIdentitiesDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        ASSERT_EQ(dialog->Grid()->getItemText(0, 0), QStringLiteral("7"));
        // Column 0 holds the present name and column 1 the new one, so this row turns 7 into 8.
        dialog->Grid()->setItemText(0, 1, QStringLiteral("8"));
        dialog->accept();
    });
    ASSERT_TRUE(Run(CDocumentCommands::kCommandLoggerIdentities));
    EXPECT_TRUE(shown);
    const CLoggerMap& loggers = GetCurrentDocument()->GetLoggerMap();
    // The layout now refers to logger 8, which the job did not have before, so the rename must
    // have added it to the map.
    ASSERT_NE(loggers.FindLogger("8"), nullptr);
    EXPECT_EQ(loggers.FindLogger("8")->onLayout, 1);
    // 7 keeps its recording and leaves the layout.
    EXPECT_EQ(loggers.FindLogger("7")->onLayout, 0);
    EXPECT_TRUE(GetCurrentDocument()->IsModified());
}

// A rename changes names only: every pipe of the demo job keeps its
// velocity, where the velocity comes from and whether it takes part in path
// searches.
TEST_F(WindowCommands, LoggerIdentitiesChangeTheNamesOfThePipesEndsOnly)
{
    // Compared with an empty string so that any text returned on failure is printed by the
    // assertion.
    ASSERT_EQ(StartDemoJob(), QString());
    CPipeNetwork& network = GetCurrentDocument()->GetPipeNetwork();
    ASSERT_EQ(network.pipes.size(), 4);
    // Cast iron at the tables' velocity, and a pipe left out of path searches.
    network.pipes[0].velocityFromDatabase = 1;
    network.pipes[3].enabled = 0;
    // A copy by value, taken after the two flags are set. The network reference above stays on the
    // live document, so the rename changes that one and leaves this copy as the yardstick.
    const QList<PipeRecord> before = network.pipes;
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<CLoggerIdentitiesDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // Looks the logger up by name, so the test does not depend on the order of the grid's
        // rows.
        for (int row = 0; row < dialog->Grid()->getRowCount(); ++row) {
            if (dialog->Grid()->getItemText(row, 0) == QStringLiteral("102"))
                dialog->Grid()->setItemText(row, 1, QStringLiteral("202"));
        }
        // Taken after the new name is entered and before accept() closes the dialog, so the
        // picture shows 202 in its row.
        SavePicture(*dialog, QStringLiteral("dlg-logger-identities-demo"));
        dialog->accept();
    });
    ASSERT_TRUE(Run(CDocumentCommands::kCommandLoggerIdentities));
    // The loop below indexes the live list by the old size, so equal sizes have to be established
    // first.
    ASSERT_EQ(network.pipes.size(), before.size());
    // Pipes 0 and 1 meet at logger 102, as end B of one and end A of the other. One renamed row
    // must therefore change both.
    EXPECT_EQ(network.pipes[0].endB, PipeEnd(QByteArray("202")));
    EXPECT_EQ(network.pipes[1].endA, PipeEnd(QByteArray("202")));
    for (qsizetype i = 0; i < before.size(); ++i) {
        EXPECT_EQ(network.pipes[i].soundVelocity, before[i].soundVelocity) << i;
        EXPECT_EQ(network.pipes[i].velocityFromDatabase, before[i].velocityFromDatabase) << i;
        EXPECT_EQ(network.pipes[i].enabled, before[i].enabled) << i;
        EXPECT_EQ(network.pipes[i].length, before[i].length) << i;
    }
}

TEST_F(WindowCommands, MultiplePathsOfACorrelationShowThePipeLayoutWarning)
{
    ASSERT_TRUE(Start());
    // The warning starts switched on, which the dialog has to reflect as a ticked box. Unticking
    // it and accepting must write 0 back to the same setting.
    GetAppSettings()->multiplePathWarnings = 1;
    bool shown = false;
    QTimer::singleShot(0, [&shown] {
        auto* dialog = qobject_cast<CPipeLayoutWarningDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = true;
        EXPECT_TRUE(dialog->ShowAgainCheck()->isChecked());
        dialog->ShowAgainCheck()->setChecked(false);
        dialog->accept();
    });
    // The hook is checked before the next line calls through it. The test enters here directly,
    // without needing a correlation that really has several paths.
    ASSERT_TRUE(correlationWindowServices().showMultiplePathWarning);
    correlationWindowServices().showMultiplePathWarning(App().GetMainFrame());
    EXPECT_TRUE(shown);
    // Switched off, as only the options page can switch it on again.
    EXPECT_EQ(GetAppSettings()->multiplePathWarnings, 0);
}

TEST_F(WindowCommands, WindowsOfARecordingNeedOne)
{
    ASSERT_TRUE(Start());
    const QStringList before = ChildTitles();
    for (int command : {CDocumentCommands::kCommandLoggerDetails, CDocumentCommands::kCommandNoiseEnergy,
                        CDocumentCommands::kCommandPairCorrelation}) {
        // Announced once per turn, as each of the three commands raises its own box.
        m_unexpectedBoxes.expectMessage("There are no recordings in this job.");
        ASSERT_TRUE(Run(command));
    }
    EXPECT_EQ(ChildTitles(), before);
}

TEST_F(WindowCommands, DoubleClickOnTheTreeOpensNothingButWindows)
{
    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kMarch}}})}));
    CBellvaneJobView* view = CBellvaneJobView::Of(*GetCurrentDocument());
    const QStringList before = ChildTitles();
    // The root, the recording sets node and a set itself are containers and open no window. A
    // child of a set does, as the next test shows.
    view->OnTreeDblClk(view->RootItem());
    view->OnTreeDblClk(view->RecordingSetsItem());
    view->OnTreeDblClk(view->RecordingSetsItem()->child(0));
    EXPECT_EQ(ChildTitles(), before);
}

TEST_F(WindowCommands, WaveformChildOfARecordingSetOpensItsWaveformWindow)
{
    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kMarch}}})}));
    CBellvaneJobView* view = CBellvaneJobView::Of(*GetCurrentDocument());
    // The first child(0) is the recording set and child(1) its waveform entry. child() returns
    // null for an index out of range, hence the check before use.
    QTreeWidgetItem* waveform = view->RecordingSetsItem()->child(0)->child(1);
    ASSERT_NE(waveform, nullptr);
    view->OnTreeDblClk(waveform);
    // Unlike the wizard or the logger list, a waveform is not limited to one window: the second
    // double click opens another, titled with ":2".
    view->OnTreeDblClk(waveform);
    // The item's text comes first, then the recording in spaced brackets: " ( Mar 01 2004,
    // 09:00:00AM )".
    const QString title = waveform->text(0) + " ( " + QString::fromLatin1(kMarch) + " )";
    EXPECT_TRUE(ChildTitles().contains(title)) << ChildTitles().join("|").toStdString();
    EXPECT_TRUE(ChildTitles().contains(title + ":2")) << ChildTitles().join("|").toStdString();
    auto* frame = qobject_cast<CWaveformFrame*>(App().GetMainFrame()->MdiArea()->subWindowList().last());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->size(), QSize(CBellvaneJobView::kWaveformWidth, CBellvaneJobView::kWaveformHeight));
    // Closing it leaves the job open.
    frame->close();
    EXPECT_TRUE(WaitFor([&] { return !ChildTitles().contains(title + ":2"); }));
    EXPECT_NE(GetCurrentDocument(), nullptr);
}

TEST_F(WindowCommands, VelocityWizardNeedsARecordingAndOpensOnce)
{
    ASSERT_TRUE(Start());
    CBellvaneJobView* view = CBellvaneJobView::Of(*GetCurrentDocument());
    m_unexpectedBoxes.expectMessage("There are no recordings in this job.");
    ASSERT_TRUE(Run(CBellvaneDoc::kCommandVelocityWizard));
    EXPECT_EQ(view->GetVelocityWizard(), nullptr);
    // Ends the first session before a new one starts with a job. The view pointer belongs to the
    // old document and is fetched again below before it is used.
    Stop();

    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kMarch}}, {"9", {kMarch}}, {"11", {kMarch}}})}));
    view = CBellvaneJobView::Of(*GetCurrentDocument());
    ASSERT_TRUE(Run(CBellvaneDoc::kCommandVelocityWizard));
    ASSERT_NE(view->GetVelocityWizard(), nullptr);
    const qsizetype windows = App().GetMainFrame()->MdiArea()->subWindowList().size();
    ASSERT_TRUE(Run(CBellvaneDoc::kCommandVelocityWizard));
    EXPECT_EQ(App().GetMainFrame()->MdiArea()->subWindowList().size(), windows) << "the open wizard is raised";
    EXPECT_TRUE(ChildTitles().contains("Sound Velocity Wizard")) << ChildTitles().join("|").toStdString();
    view->GetVelocityWizard()->close();
    // The view must forget the wizard once it has closed. Otherwise the next command would try to
    // raise a window that is gone.
    EXPECT_TRUE(WaitFor([&] { return view->GetVelocityWizard() == nullptr; }));
    EXPECT_NE(GetCurrentDocument(), nullptr) << "closing the wizard leaves the job open";
}

class MatrixCommands : public WindowCommands
{
protected:
    // A short demo job, its low-resolution matrix run to its end.
    CExhaustiveCorrelationView* RunMatrix()
    {
        CDemoJobMaker::Options options;
        options.recordingCount = 1;
        options.seconds = 2.0;
        QString error;
        const QString job = m_folder.filePath("demo.twd");
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a pointer.
        EXPECT_TRUE(CDemoJobMaker(options).Write(job, &error)) << error.toStdString();
        if (!Start({job}) || !Run(CBellvaneDoc::kCommandLowResExhaustiveCorrelation))
            return nullptr;
        auto* matrix = qobject_cast<CExhaustiveCorrelationFrame*>(JobView()->GetExhaustiveWindow());
        // qWaitFor keeps processing events while it polls, so the matrix can go on calculating and
        // the window stays responsive.
        if (!matrix || !QTest::qWaitFor([&] { return matrix->GetView()->IsStopped(); }, 120000))
            return nullptr;
        return matrix->GetView();
    }
    // Looked up afresh on each call and dereferences the current document, so a job must be open.
    CBellvaneJobView* JobView() { return CBellvaneJobView::Of(*GetCurrentDocument()); }
};

TEST_F(MatrixCommands, CellOpensItsPairsCorrelationWindowOnce)
{
    CExhaustiveCorrelationView* view = RunMatrix();
    ASSERT_NE(view, nullptr);
    auto* cell = dynamic_cast<CCorrelationGridCell*>(view->GetGrid()->getCell(1, 2));
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(cell->IsFinished());
    // Counted before the first opening, so "windows + 1" further down still means one correlation
    // window after the second request.
    const qsizetype windows = App().GetMainFrame()->MdiArea()->subWindowList().size();
    cell->onDblClick({});
    ASSERT_EQ(JobView()->GetOpenWindowCount(), 1);
    auto* opened = qobject_cast<CCorrelationFrame*>(App().GetMainFrame()->MdiArea()->subWindowList().last());
    ASSERT_NE(opened, nullptr);
    const auto* shown = qobject_cast<const CCorrelationView*>(opened->GetActiveView());
    ASSERT_NE(shown, nullptr);
    // The window must show the cell's own pair and recording, not just any correlation.
    EXPECT_TRUE(shown->GetPair().IsSamePair(cell->GetPair()));
    EXPECT_EQ(shown->GetRecordingKey(), cell->GetRecordingName());

    // The same pair again, from the matrix's own look-up: the open window
    // comes to the top instead of a second one.
    view->OpenPairCorrelation(cell->GetPair().loggerA, cell->GetPair().loggerB);
    EXPECT_EQ(App().GetMainFrame()->MdiArea()->subWindowList().size(), windows + 1);
    EXPECT_EQ(JobView()->GetOpenWindowCount(), 1);

    opened->close();
    EXPECT_TRUE(WaitFor([&] { return JobView()->GetOpenWindowCount() == 0; }));
}

TEST_F(MatrixCommands, PrintCommandsOfTheMenuReachTheActiveMatrix)
{
    ASSERT_NE(RunMatrix(), nullptr);
    QStringList shown;
    QTimer closer;
    // A repeating timer, since two dialogs follow one another and each blocks its Run() until it
    // is rejected. The class names are noted in order, so a missing, extra or swapped dialog fails
    // the comparison.
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown << dialog->metaObject()->className();
            dialog->reject();
        }
    });
    closer.start();
    ASSERT_TRUE(Run(CExhaustiveCorrelationView::kPrintPreviewCommand));
    ASSERT_TRUE(Run(CExhaustiveCorrelationView::kPrintCommand));
    EXPECT_EQ(shown, QStringList({"QPrintPreviewDialog", "QPrintDialog"}));
}

TEST_F(MatrixCommands, ClosingTheMatrixLeavesTheJobOpen)
{
    ASSERT_NE(RunMatrix(), nullptr);
    // Kept to compare identity: the same document object must still be current, not a job that was
    // opened again.
    CBellvaneDoc* job = GetCurrentDocument();
    JobView()->GetExhaustiveWindow()->close();
    EXPECT_TRUE(WaitFor([&] { return JobView()->GetExhaustiveWindow() == nullptr; }));
    EXPECT_EQ(GetCurrentDocument(), job);
}


TEST_F(WindowCommands, LoggerListOpensOnceAndClosesWithoutTheJob)
{
    ASSERT_TRUE(Start({MakeJob("job.twd", {{"7", {kMarch}}})}));
    // A table just filled: opening the list asks no logger.
    CSlotRecord suitcase;
    suitcase.SetOccupied(1, true);
    suitcase.SetName(1, "7");
    App().GetSlotMap().SetRecord(suitcase);
    App().GetSlotMap().SetFillTime(QDateTime::currentSecsSinceEpoch());
    CBellvaneJobView* view = CBellvaneJobView::Of(*GetCurrentDocument());

    view->OnLoggerList();
    auto* list = qobject_cast<CLoggerListFrame*>(view->GetLoggerListWindow());
    ASSERT_NE(list, nullptr);
    // The occupied slot 1 appears as the first row, with the logger's name in column 1.
    EXPECT_EQ(list->GetView()->GetList()->topLevelItem(0)->text(1), "7");
    const qsizetype windows = App().GetMainFrame()->MdiArea()->subWindowList().size();
    view->OnLoggerList();
    EXPECT_EQ(App().GetMainFrame()->MdiArea()->subWindowList().size(), windows) << "the open list is raised";

    list->close();
    EXPECT_TRUE(WaitFor([&] { return view->GetLoggerListWindow() == nullptr; }));
    EXPECT_NE(GetCurrentDocument(), nullptr);
}

}
}
