/*
 * Checks the dialog that pages through a job's suitcases, first on its own and then as the summary
 * a logger job brings up. The layout tests fill a slot table and a logger map by hand, turn them
 * into pages with ConfiguredLoggerPages::Build and read the dialog back through its labels and
 * icons. The job tests queue requests on one CLoggerJob, run it more than once and compare
 * m_summariesShown with a running total, so the order of the runs within a test matters.
 */
#include "app/ui/ConfiguredLoggersDlg.h"
#include "fixtures/Picture.h"

#include "LoggerDialogFixture.h"
#include "app/RecordingSettings.h"
#include "comms/SlotMap.h"
#include "document/LoggerAddressTable.h"
#include "document/LoggerData.h"
#include "document/LoggerJob.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/LayoutRenderer.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace tw::test {
namespace {

class ConfiguredLoggers : public LoggerDialogTest
{
protected:
    // Loggers of the job in suitcases 3 (positions 1 and 6) and 7 (positions
    // 2 and 9).
    static ConfiguredLoggerPages TwoSuitcases()
    {
        CLoggerMap loggers;
        CSlotMap slotTable;
        const QList<std::tuple<std::uint16_t, int, QByteArray>> placed = {
            {3, 1, "1041"}, {3, 6, "1046"}, {7, 2, "2002"}, {7, 9, "2009"}};
        // Each ID goes into the logger map and also becomes the name of its occupied position.
        // Suitcases 3 and 7 come up twice each, so GetOrAdd has to hand back the same record the
        // second time for both loggers to land on one page.
        for (const auto& [suitcase, position, id] : placed) {
            CLoggerData* logger = nullptr;
            loggers.GetOrAddLogger(id, logger);
            CSlotRecord& record = slotTable.GetOrAdd(suitcase);
            record.suitcaseNumber = suitcase;
            record.SetOccupied(position, true);
            record.SetName(position, id);
        }
        return ConfiguredLoggerPages::Build(2, slotTable, CLoggerAddressTable(), loggers);
    }

    static bool ShowsLogger(const CConfiguredLoggersDlg& dialog, int position)
    {
        const QImage shown = dialog.IconLabel(position)->pixmap().toImage();
        // QImage's comparison also takes the pixel format into account, so the reference picture
        // is converted to the format of the label's pixmap first. Otherwise equal pictures could
        // count as different.
        if (shown == CLayoutRenderer::SymbolImage(CLayoutRenderer::LoggerSymbol::Plain).convertedTo(shown.format()))
            return true;
        // A position that is not the plain logger symbol must be exactly the empty picture;
        // anything else fails the test here instead of passing as empty.
        EXPECT_EQ(shown, CConfiguredLoggersDlg::EmptyPositionImage().convertedTo(shown.format())) << position;
        return false;
    }

    // Position -> ID of every position that shows a logger.
    static QMap<int, QString> Shown(const CConfiguredLoggersDlg& dialog)
    {
        QMap<int, QString> shown;
        for (int position = 1; position <= ConfiguredLoggerPages::kShownPositions; ++position) {
            const QString name = dialog.NameLabel(position)->text();
            // Icon and name are read separately and must agree: a symbol without a name, or a name
            // without a symbol, is a failure.
            EXPECT_EQ(ShowsLogger(dialog, position), !name.isEmpty()) << position;
            if (!name.isEmpty())
                shown.insert(position, name);
        }
        return shown;
    }

    // A job made by the program for the open document, these requests
    // queued and run with the result shown.
    int RunProgrammingJob(CLoggerJob& job, const QList<CLoggerRequest>& requests)
    {
        for (const CLoggerRequest& request : requests)
            EXPECT_TRUE(job.AddRequest(request));
        // The 1 asks for the result to be shown; a run with 0 brings up no summary.
        return job.RunJob(1);
    }

    // The schedule request that programs the first logger's entry 0 as it is.
    CLoggerRequest UnchangedSchedule()
    {
        CLoggerMap& loggers = GetCurrentDocument()->GetLoggerMap();
        const CLoggerData* logger = loggers.FindLogger(SimulatedLogger(1).header.loggerId);
        EXPECT_NE(logger, nullptr);
        // If the logger is missing, the check above has already failed the test, and an empty
        // schedule stands in so that the null pointer is not followed. The decltype operand is not
        // evaluated.
        ScheduleChange change(logger ? logger->header.schedule : decltype(logger->header.schedule){});
        change.entries = {0};
        return change.BuildRequest();
    }
};

// Walks forward and back through both pages. The four loggers are all counted, yet the pages draw
// only three, since position 9 lies beyond the shown positions.
TEST_F(ConfiguredLoggers, OnePagePerSuitcaseTurnedWithNextAndPrevious)
{
    ASSERT_TRUE(Start());
    CConfiguredLoggersDlg dialog(TwoSuitcases());
    dialog.resize(dialog.sizeHint());
    EXPECT_EQ(dialog.windowTitle(), "Configured Loggers");
    EXPECT_EQ(dialog.OkButton()->text(), "OK");
    EXPECT_EQ(dialog.findChild<QLabel*>("1437")->text(), "Suitcases:");
    EXPECT_EQ(dialog.SuitcaseCount()->text(), "2");
    EXPECT_EQ(dialog.findChild<QLabel*>("1440")->text(), "Configured loggers:");
    EXPECT_EQ(dialog.LoggerCount()->text(), "4") << "the logger in position 9 is counted";

    EXPECT_EQ(dialog.GetCurrentPage(), 0);
    EXPECT_EQ(dialog.Group()->title(), "Suitcase 3");
    EXPECT_EQ(Shown(dialog), (QMap<int, QString>{{1, "1041"}, {6, "1046"}}));
    EXPECT_FALSE(dialog.PreviousButton()->isEnabled());
    EXPECT_TRUE(dialog.NextButton()->isEnabled());
    dialog.show();
    tw::test::SavePicture(dialog, QStringLiteral("dlg-configured-loggers-1"));

    QTest::mouseClick(dialog.NextButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.GetCurrentPage(), 1);
    EXPECT_EQ(dialog.Group()->title(), "Suitcase 7");
    EXPECT_EQ(Shown(dialog), (QMap<int, QString>{{2, "2002"}})) << "position 9 is not drawn";
    EXPECT_TRUE(dialog.PreviousButton()->isEnabled());
    EXPECT_FALSE(dialog.NextButton()->isEnabled());
    tw::test::SavePicture(dialog, QStringLiteral("dlg-configured-loggers-2"));

    // At either end a turn does nothing.
    dialog.OnNext();
    // OnNext is called directly because the Next button is disabled on the last page and would
    // ignore a click.
    EXPECT_EQ(dialog.GetCurrentPage(), 1);
    QTest::mouseClick(dialog.PreviousButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.GetCurrentPage(), 0);
    // Shown returns the whole set of named positions, so a "2002" left over at position 2 from the
    // other page would break the equality.
    EXPECT_EQ(Shown(dialog), (QMap<int, QString>{{1, "1041"}, {6, "1046"}})) << "the page drawn afresh";
    dialog.OnPrevious();
    EXPECT_EQ(dialog.GetCurrentPage(), 0);

    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The lower row holds positions 1 to 4 from the right, the upper row 5 to 8.
TEST_F(ConfiguredLoggers, PositionsLieInTwoRowsRunningFromTheRight)
{
    ASSERT_TRUE(Start());
    CConfiguredLoggersDlg dialog(TwoSuitcases());
    // Showing the dialog makes its layout place the labels; the geometry read below means nothing
    // before that.
    dialog.show();
    const auto place = [&dialog](int position) { return dialog.NameLabel(position)->geometry().center(); };
    // 4 is left out because position 5 starts the other row, and 8 because it has no successor in
    // the rows.
    for (int position : {1, 2, 3, 5, 6, 7}) {
        EXPECT_GT(place(position).x(), place(position + 1).x()) << position;
        EXPECT_EQ(place(position).y(), place(position + 1).y()) << position;
    }
    // y grows downwards, so the larger value of position 1 puts it in the lower row, directly
    // under position 5.
    EXPECT_GT(place(1).y(), place(5).y());
    EXPECT_EQ(place(1).x(), place(5).x());
    EXPECT_GT(dialog.NameLabel(1)->geometry().top(), dialog.IconLabel(1)->geometry().bottom()) << "name under icon";
}

// A single suitcase turns no page; without any suitcase only the counts show.
TEST_F(ConfiguredLoggers, FewerThanTwoSuitcasesTurnNoPage)
{
    ASSERT_TRUE(Start());
    CLoggerMap loggers;
    CLoggerData* logger = nullptr;
    loggers.GetOrAddLogger("12", logger);
    CSlotMap slotTable;
    slotTable.GetOrAdd(1).SetOccupied(4, true);
    slotTable.GetOrAdd(1).SetName(4, "12");
    CConfiguredLoggersDlg single(ConfiguredLoggerPages::Build(1, slotTable, CLoggerAddressTable(), loggers));
    EXPECT_FALSE(single.NextButton()->isEnabled());
    EXPECT_FALSE(single.PreviousButton()->isEnabled());
    EXPECT_EQ(Shown(single), (QMap<int, QString>{{4, "12"}}));

    CLoggerAddressTable bus;
    bus.SetName("12", 1);
    // The slot table still holds suitcase 1, but a count of 0 keeps it off the dialog. Logger "12"
    // stands in both the slot table and the address table and is counted once.
    CConfiguredLoggersDlg onBus(ConfiguredLoggerPages::Build(0, slotTable, bus, loggers));
    EXPECT_EQ(onBus.SuitcaseCount()->text(), "0");
    EXPECT_EQ(onBus.LoggerCount()->text(), "1");
    // isHidden is true only for a widget hidden in its own right. isVisible would be false here
    // anyway, as the dialog is never shown.
    EXPECT_TRUE(onBus.Group()->isHidden());
    EXPECT_FALSE(onBus.NextButton()->isEnabled());
    EXPECT_FALSE(onBus.PreviousButton()->isEnabled());
}

// Setting the clocks, programming schedules and writing IDs each end with
// the summary of the loggers read before; a failed job and an unattended
// run show none.
TEST_F(ConfiguredLoggers, ASuccessfulProgrammingJobShowsTheSummary)
{
    StartWithLoggers(2, 3);
    CloseEverySummary();
    std::unique_ptr<CLoggerJob> job = MakeLoggerJob(GetCurrentDocument(), 0, 0, 0);
    // The mode requests are queued once, and the same job then serves all the runs below.
    ASSERT_TRUE(job && job->QueueModeRequests());
    EXPECT_EQ(RunProgrammingJob(*job, {CLoggerRequest(4, 0, 0)}), CLoggerJob::kJobDone);
    EXPECT_EQ(m_summariesShown, 1);
    EXPECT_EQ(m_lastSummary, "1/3");

    EXPECT_EQ(RunProgrammingJob(*job, {UnchangedSchedule()}), CLoggerJob::kJobDone);
    EXPECT_EQ(m_summariesShown, 2);

    LoggerParamsEntry identity{6, 2, 1, SimulatedLogger(2).header.loggerId, "Main street"};
    EXPECT_EQ(RunProgrammingJob(*job, {CLoggerRequest(identity)}), CLoggerJob::kJobDone);
    EXPECT_EQ(m_summariesShown, 3);
    // Read from the simulated logger, so the new text has really reached it and not just the job.
    EXPECT_EQ(SimulatedLogger(2).header.siteText, "Main street");

    // Without the result asked for, nothing shows.
    job->AddRequest(CLoggerRequest(4, 0, 0));
    // RunProgrammingJob cannot be used here, since it always asks for the result.
    EXPECT_EQ(job->RunJob(0), CLoggerJob::kJobDone);
    EXPECT_EQ(m_summariesShown, 3);

    // A logger the job no longer counts as read cannot be programmed.
    for (const QByteArray& id : GetCurrentDocument()->GetLoggerMap().GetStoredIds())
        GetCurrentDocument()->GetLoggerMap().FindLogger(id)->jobFlag0 = 0;
    // The message has to be announced before the run that brings it up. The failed run leaves the
    // total at 3.
    m_unexpectedBoxes.expectMessage("could not be programmed");
    EXPECT_EQ(RunProgrammingJob(*job, {UnchangedSchedule()}), CLoggerJob::kJobFailed);
    EXPECT_EQ(m_summariesShown, 3);
}

// The same clock and schedule requests, run with the result asked for, bring up two summaries in
// the test above; here both succeed and the total stays at 0.
TEST_F(ConfiguredLoggers, AnUnattendedRunShowsNoSummary)
{
    StartWithLoggers(2, 2, {}, {"Silent"});
    CloseEverySummary();
    std::unique_ptr<CLoggerJob> job = MakeLoggerJob(GetCurrentDocument(), 0, 0, 0);
    ASSERT_TRUE(job && job->QueueModeRequests());
    EXPECT_EQ(RunProgrammingJob(*job, {CLoggerRequest(4, 0, 0)}), CLoggerJob::kJobDone);
    EXPECT_EQ(RunProgrammingJob(*job, {UnchangedSchedule()}), CLoggerJob::kJobDone);
    EXPECT_EQ(m_summariesShown, 0);
}

// A job ending in a suitcase identification or a pause shows the summary
// only once it has programmed a schedule; reading the loggers shows none.
TEST_F(ConfiguredLoggers, AnIdentificationOrPauseAtTheEndShowsItOnlyAfterASchedule)
{
    StartWithLoggers(2);
    CloseEverySummary();
    std::unique_ptr<CLoggerJob> job = MakeLoggerJob(GetCurrentDocument(), 0, 0, 0);
    ASSERT_TRUE(job && job->QueueModeRequests());
    // This run holds only the mode requests. Its lack of a summary is covered by the first row,
    // which still expects a total of 0.
    EXPECT_EQ(job->RunJob(1), CLoggerJob::kJobDone);
    struct Row {
        QList<CLoggerRequest> requests;
        int shown;  // summaries shown so far
    };
    // The rows run in order on one job, and a programmed schedule still counts in later runs.
    // After the third row, a job ending in request type 19 or 12 adds one to the total, while
    // types 1 and 20 add none: 1, 2, 2, 3, 3.
    const QList<Row> rows = {
        {{CLoggerRequest(19)}, 0},
        {{CLoggerRequest(12, 0, 1), CLoggerRequest(1, 1, 1)}, 0},
        {{UnchangedSchedule(), CLoggerRequest(19)}, 1},
        {{CLoggerRequest(19)}, 2},
        {{CLoggerRequest(1, 1, 1)}, 2},
        {{CLoggerRequest(12, 0, 1)}, 3},
        {{CLoggerRequest(20, 0, 1)}, 3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.requests.last().requestType);
        EXPECT_EQ(RunProgrammingJob(*job, row.requests), CLoggerJob::kJobDone);
        EXPECT_EQ(m_summariesShown, row.shown);
        // This holds for two rows: the one that shows the second summary and the next, which shows
        // none and so must leave the text as it was.
        if (row.shown == 2)
            EXPECT_EQ(m_lastSummary, "1/2");
    }
}
}
}
