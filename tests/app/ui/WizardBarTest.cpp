/*
 * Exercises the wizard bar beside the main window: its tree of job folders, its column of task
 * cells and the countdown to the next recording. The tests act on the real widgets with mouse
 * clicks, tree double clicks and commands, then read the state back as plain lists or text. Tasks
 * and countdown both depend on the current document, so the tests close and reopen the job to see
 * them change. The countdown gets a fixed clock, which makes its text predictable.
 */
#include "ShellFixture.h"

#include "app/ui/CountdownWnd.h"
#include "app/ui/GeneralOptionsPage.h"
#include "app/ui/MainFrame.h"
#include "app/ui/OptionsDlg.h"
#include "app/ui/QuickRecordingSeriesDlg.h"
#include "app/ui/WizardBar.h"
#include "app/ui/WizardBarGridCell.h"
#include "common/AppSettings.h"
#include "document/LoggerData.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace tw::test {
namespace {

class WizardBarTest : public ShellTest
{
protected:
    CMainFrame& Frame() { return *App().GetMainFrame(); }
    CWizardBar& Bar() { return *Frame().WizardBar(); }
    // Index equals task row, so {true, false, ...} means that the first task alone can be used.
    QList<bool> EnabledTasks()
    {
        QList<bool> enabled;
        for (int row = 0; row < CWizardBar::kTaskRows; ++row)
            enabled << Bar().Cell(row)->IsEnabled();
        return enabled;
    }
    QStringList Tree()
    {
        QStringList lines;
        // A std::function because the lambda calls itself and needs a name with a known type. It
        // walks depth first and adds two spaces per level, so a job in a subfolder is indented by
        // four.
        std::function<void(QTreeWidgetItem*, const QString&)> add = [&](QTreeWidgetItem* item, const QString& indent) {
            lines << indent + item->text(0);
            for (int i = 0; i < item->childCount(); ++i)
                add(item->child(i), indent + "  ");
        };
        for (int i = 0; i < Bar().Tree()->topLevelItemCount(); ++i)
            add(Bar().Tree()->topLevelItem(i), QString());
        return lines;
    }
    // Confirms the Options sheet with this default job folder.
    void SetDefaultFolder(const QString& folder)
    {
        // Queued before the command below, whose modal sheet runs the event loop that fires it.
        // The folder is captured by value, so the callback owns its copy.
        QTimer::singleShot(0, [folder] {
            auto* sheet = qobject_cast<COptionsDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(sheet, nullptr);
            sheet->Page(0)->FindControl<QLineEdit>(CGeneralOptionsPage::kDefaultFolderEdit)->setText(folder);
            sheet->OnOK();
        });
        ASSERT_TRUE(App().GetCommands().execute(CMainFrame::kCommandOptions));
    }
};

TEST_F(WizardBarTest, TreeListsTheDefaultFolderAndOpensJobsByTheirRealPath)
{
    const QString jobs = m_folder.filePath("jobs");
    QDir().mkpath(jobs + "/NORTH SIDE");
    const QString survey = MakeJob("jobs/Survey A.TWD", {{"7", {}}});
    MakeJob("jobs/NORTH SIDE/Main.twd", {});
    // Written before Start(), as the tree is expected to list this folder as soon as the shell is
    // up.
    WriteConfig([&jobs](CAppSettings& settings) {
        settings.defaultOpenPath = QFile::encodeName(jobs);
        settings.automaticallyPerformExhaustiveCorrelation = 0;
    });
    ASSERT_TRUE(Start());
    // The tree tidies names for display: "Survey A.TWD" becomes "survey a" and "NORTH SIDE"
    // becomes "North Side". The path comparison below proves that opening uses the name on disk,
    // which matters where file names are case sensitive.
    EXPECT_EQ(Tree(), (QStringList{jobs, "  survey a", "  North Side", "    main"}));

    Bar().OnTreeDblClk(Bar().Tree()->topLevelItem(0)->child(0));
    ASSERT_NE(GetCurrentDocument(), nullptr);
    EXPECT_EQ(GetCurrentDocument()->GetPathName(), survey);
    EXPECT_NE(GetCurrentDocument()->GetLoggerMap().FindLogger("7"), nullptr);

    // A new default folder joins the tree once; the same one again changes nothing.
    const QString other = m_folder.filePath("other");
    QDir().mkpath(other);
    SetDefaultFolder(other);
    SetDefaultFolder(other);
    // Going back to a folder already listed neither repeats it nor moves it: jobs stays first and
    // other second.
    SetDefaultFolder(jobs);
    EXPECT_EQ(Tree(), (QStringList{jobs, "  survey a", "  North Side", "    main", other}));
}

TEST_F(WizardBarTest, TasksFollowTheJobAndRunOncePerGesture)
{
    ASSERT_TRUE(Start());
    EXPECT_EQ(EnabledTasks(), (QList<bool>{true, true, true, true, true, true}));
    // Leaves no document open, the state in which every task but the first must be greyed.
    ASSERT_TRUE(App().GetCommands().execute(57602));
    ASSERT_EQ(GetCurrentDocument(), nullptr);
    EXPECT_EQ(EnabledTasks(), (QList<bool>{true, false, false, false, false, false}));
    QTest::mouseClick(Bar().Cell(2), Qt::LeftButton);
    EXPECT_EQ(GetCurrentDocument(), nullptr) << "a greyed task does nothing";

    // The first task works without a job and creates one, which enables the other tasks again.
    QTest::mouseClick(Bar().Cell(0), Qt::LeftButton);
    CBellvaneDoc* job = GetCurrentDocument();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(EnabledTasks(), (QList<bool>{true, true, true, true, true, true}));

    // The quick recording series task opens its dialog; cancelled, the
    // sequence stops there.
    bool seriesShown = false;
    QTimer::singleShot(0, [&seriesShown] {
        if (auto* dialog = qobject_cast<CQuickRecordingSeriesDlg*>(QApplication::activeModalWidget())) {
            seriesShown = true;
            dialog->reject();
        }
    });
    QTest::mouseClick(Bar().Cell(1), Qt::LeftButton);
    EXPECT_TRUE(seriesShown);
    // The task stays marked as current even though its dialog was cancelled.
    EXPECT_TRUE(Bar().Cell(1)->IsCurrent());

    // Has to be attached before the clicks to count their messages. It is removed from the
    // document before it is deleted, so the document keeps no pointer to a dead view.
    auto* recorder = new ViewMessageRecorder;
    job->AddView(recorder);
    // What a double click delivers: a click, then the double click and its release.
    QTest::mouseClick(Bar().Cell(2), Qt::LeftButton);
    QTest::mouseDClick(Bar().Cell(2), Qt::LeftButton);
    QTest::mouseRelease(Bar().Cell(2), Qt::LeftButton);
    // The recorder's ids lack the 0x400 that is part of the document's constant, so it is taken
    // off before counting.
    EXPECT_EQ(recorder->ids.count(CBellvaneDoc::kShowPipeLayoutMessage - 0x400), 1)
        << "a double click is one gesture";
    EXPECT_TRUE(Bar().Cell(2)->IsCurrent());
    EXPECT_FALSE(Bar().Cell(1)->IsCurrent());
    EXPECT_EQ(Frame().GetCurrentTaskStep(), 2);
    job->RemoveView(recorder);
    delete recorder;

    ASSERT_TRUE(App().GetCommands().execute(CMainFrame::kCommandWizardBarClose));
    EXPECT_FALSE(Frame().IsWizardBarShown());
    // isVisibleTo() asks whether the bar would show if the frame did, so the check also holds
    // while the frame itself is not on screen.
    EXPECT_FALSE(Bar().isVisibleTo(&Frame()));
}

TEST_F(WizardBarTest, CountdownCountsToTheNextRecordingOfTheOpenJob)
{
    ASSERT_TRUE(Start());
    CCountdownWnd& countdown = *Frame().Countdown();
    const qint64 now = QDateTime(QDate(2024, 5, 6), QTime(10, 0)).toSecsSinceEpoch();
    // With time standing still, the text changes only through the schedule, the clock set here and
    // an explicit Refresh().
    countdown.SetClock([now] { return now; });
    countdown.Refresh();
    EXPECT_EQ(countdown.Text(), "No recording scheduled");
    EXPECT_TRUE(countdown.IsGreyed());

    CLoggerMap& loggers = GetCurrentDocument()->GetLoggerMap();
    // One day, two hours, three minutes and four seconds ahead, 93784 seconds in all, which must
    // read "1 Days 02:03:04".
    const qint64 next = now + 86400 + 2 * 3600 + 3 * 60 + 4;
    for (int i = 0; i < 5; ++i) {
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger(QByteArray::number(i + 1), logger);
        ScheduleEntry& slot = logger->header.schedule[0];
        slot.divisor = 384;
        slot.samples = 4800 * 10;
        // The five starts lie 600 seconds apart. The countdown has to pick the earliest, that of i
        // = 0, while the "(5)" matches the number of loggers scheduled.
        slot.startTime = QDateTime::fromSecsSinceEpoch(next + i * 600);
    }
    countdown.Refresh();
    EXPECT_EQ(countdown.Text(), "1 Days 02:03:04  (5)");
    EXPECT_FALSE(countdown.IsGreyed());

    // Three seconds into the first recording; the next start is still 597 seconds away.
    countdown.SetClock([next] { return next + 3; });
    countdown.Refresh();
    EXPECT_EQ(countdown.Text(), "Recording now");

    ASSERT_TRUE(App().GetCommands().execute(57602));
    // The clock still stands inside the recording, so the closed job alone accounts for the change
    // of text.
    countdown.Refresh();
    EXPECT_EQ(countdown.Text(), "No recording scheduled") << "a closed job schedules nothing";
}

}
}
