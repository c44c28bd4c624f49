/*
 * Tests the dialogs that list scheduled recordings, program a quick series into all loggers and
 * set up a series from one slot, along with the timeline chart they draw. Most tests hand the
 * dialog a clock of their own, so countdowns and starts come out the same on any day; moving that
 * clock and calling OnTimer plays time forward. Tests with simulated loggers go through the
 * application's commands instead, on the real clock, and read the schedule back from the
 * simulator. The helpers at the top fill job schedules and measure the drawn timeline, from its
 * border to its labels.
 */
#include "LoggerDialogFixture.h"
#include "fixtures/Picture.h"

#include "app/TimelineSeries.h"
#include "app/ui/DocumentCommands.h"
#include "app/ui/MainFrame.h"
#include "app/ui/QuickRecordingSeriesDlg.h"
#include "app/ui/RecordingTimelineChart.h"
#include "app/ui/ScheduledRecordingsDlg.h"
#include "app/ui/SetupRecordingSeriesDlg.h"
#include "charts/RecordingCanvas.h"
#include "common/ui/CellIndicator.h"
#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QTreeWidget>

#include <algorithm>
#include <functional>

namespace tw::test {
namespace {

// Ten in the morning local time, as seconds since the epoch. Dialogs given this as their clock
// count from it, so expected texts such as 10:15:04 hold in whatever time zone the tests run.
const qint64 kNow = QDateTime(QDate(2026, 6, 1), QTime(10, 0, 0)).toSecsSinceEpoch();

// 4800 samples a second from divisor 384.
void Schedule(CBellvaneDoc& document, const QByteArray& id, int slot, qint64 start, quint32 seconds)
{
    // A logger the job already has is reused, so calls with one id and different slots build up a
    // single logger's schedule. The length is stored as samples: 10 seconds become 48000.
    CLoggerData* logger = nullptr;
    document.GetLoggerMap().GetOrAddLogger(id, logger);
    logger->header.schedule[std::size_t(slot)] = {seconds * 4800, 252, 9, 384, QDateTime::fromSecsSinceEpoch(start)};
}

QStringList Row(const QTreeWidget& list, int row)
{
    QStringList texts;
    for (int column = 0; column < list.columnCount(); ++column)
        texts << list.topLevelItem(row)->text(column);
    return texts;
}

// Pixels of the timeline's border on its inner ring's right column that are
// not the border's colour: 0 when the border has its right side.
int RightBorderGaps(CRecordingTimelineChart& chart)
{
    const QImage image = chart.grab().toImage();
    // One pixel in from the right edge. The first and last rows are skipped because they belong to
    // the outer ring, so a complete inner side gives 0 gaps.
    const int column = image.width() - 2;
    int gaps = 0;
    for (int row = 1; row < image.height() - 1; ++row)
        gaps += image.pixel(column, row) != qRgb(192, 192, 192) ? 1 : 0;
    return gaps;
}

// Each mark of the timeline stands on a recording: its value is 1.
bool MarksStandOnRecordings(const CTimelineSeries& timeline)
{
    const ChartSeriesData& data = timeline.Data();
    // A mark's offset divided by the step between values is the index of the value under it. With
    // no marks the answer is true as well, so the tests that use this also check how many marks
    // there are.
    return std::all_of(timeline.GetMarks().begin(), timeline.GetMarks().end(), [&](const auto& mark) {
        return data.values[std::size_t(mark.offset / data.xStep)] == 1.0f;
    });
}

// Shows the dialog at its usual size, draws it and keeps its picture.
void ShowAndGrab(CScheduledRecordingsDlg& dialog, const QString& name)
{
    dialog.show();
    dialog.resize(640, 420);
    // Lets the pending resize and paint events run first; the chart's drawn labels are read after
    // this and have to belong to the new size.
    QApplication::processEvents();
    tw::test::SavePicture(dialog, QStringLiteral("sched-%1").arg(name));
}

// The texts the timeline draws, each with the place it takes: what it paints
// (the y labels and the recordings' starts) and the present time it draws
// over that.
std::vector<std::pair<QString, QRect>> TimelineTexts(CRecordingTimelineChart& chart)
{
    // The chart is redrawn onto a canvas that records the calls instead of painting, at the
    // chart's own client size so that the layout is the one on screen. A text's rectangle starts
    // at its drawing point and takes the size the canvas measures for its font.
    CRecordingCanvas canvas(chart.ClientSize());
    chart.Redraw(&canvas);
    std::vector<std::pair<QString, QRect>> texts;
    for (const CRecordingCanvas::Call& call : canvas.CallsOf(CRecordingCanvas::Kind::Text))
        if (!call.text.isEmpty())
            texts.emplace_back(call.text, QRect(call.points[0], canvas.MeasureText(call.state.font, call.text)));
    // The present time is not among the recorded calls, so its place comes from the chart's own
    // layout. It is absent when its label did not fit.
    if (const auto present = chart.GetTimeLabels().present) {
        const ChartRect& place = present->place;
        texts.emplace_back(present->text, QRect(place.left, place.top, place.Width(), place.Height()));
    }
    return texts;
}

// Every text of the timeline lies whole inside the chart's border, clear of
// every other one; empty when all holds, else what does not.
QStringList MisplacedTimelineTexts(CRecordingTimelineChart& chart)
{
    const ChartRect inner = chart.GetInnerClientRect();
    const QRect room(inner.left, inner.top, inner.Width(), inner.Height());
    const auto texts = TimelineTexts(chart);
    QStringList faults;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        if (!room.contains(texts[i].second))
            faults << QStringLiteral("\"%1\" cut").arg(texts[i].first);
        // Starting after i compares each pair once and no text with itself. Rectangles that merely
        // touch do not intersect, so labels directly beside or above each other pass.
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            if (texts[i].second.intersects(texts[j].second))
                faults << QStringLiteral("\"%1\" over \"%2\"").arg(texts[i].first, texts[j].first);
        }
    }
    return faults;
}

// Starts the application with a job but without simulated loggers, which is enough for dialogs
// that work on the job's data. Document() dereferences the current job, so it is for use after
// SetUp has succeeded.
class RecordingSeriesTest : public LoggerDialogTest
{
protected:
    void SetUp() override { ASSERT_TRUE(Start()); }
    CBellvaneDoc& Document() { return *GetCurrentDocument(); }
};

TEST_F(RecordingSeriesTest, TheScheduledRecordingsShowTheComingRecordingsInTimeOrder)
{
    // Loggers 12 and 7 start at the same second with different lengths. They have to share one row
    // that shows the longer length, 600 seconds, and names the loggers by number, 7 before 12,
    // where text order would put 12 first.
    Schedule(Document(), "12", 0, kNow + 3600, 10);
    Schedule(Document(), "7", 0, kNow + 3600, 600);
    Schedule(Document(), "7", 1, kNow + 90061, 8);
    Schedule(Document(), "3", 0, kNow - 3600, 10); // over
    qint64 now = kNow;
    // The clock reads the variable by reference, so assigning to it and calling OnTimer moves the
    // dialog through time without waiting.
    CScheduledRecordingsDlg dialog(&Document(), nullptr, [&now] { return now; });
    dialog.show();

    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Scheduled Recordings"));
    const QTreeWidget& list = *dialog.List();
    ASSERT_EQ(list.columnCount(), 4);
    EXPECT_EQ(list.headerItem()->text(3), QStringLiteral("Loggers"));
    ASSERT_EQ(list.topLevelItemCount(), 2);
    EXPECT_EQ(Row(list, 0), (QStringList{"1", CDataConvert::FormatDateText(QDateTime::fromSecsSinceEpoch(kNow + 3600)),
                                         "600.00 s", "7, 12"}));
    EXPECT_EQ(Row(list, 1)[2], QStringLiteral("8.00 s"));
    EXPECT_EQ(dialog.CountdownCaption()->text(), QStringLiteral("Next recording in"));
    EXPECT_EQ(dialog.CountdownTime()->text(), QStringLiteral("01:00:00"));

    // The timeline lays out the listed recordings from the first one, whose
    // start is past: the 10 s recording of an hour ago.
    const std::shared_ptr<CTimelineSeries> timeline = dialog.Chart()->GetTimeline();
    ASSERT_NE(timeline, nullptr);
    EXPECT_EQ(timeline->GetStart(), kNow - 3600);
    // Two coming starts and the one that is over: the timeline keeps the past recording that the
    // list leaves out.
    EXPECT_EQ(timeline->GetMarks().size(), 3u);

    // The first recording starts: red, counting up; once it is over the
    // list moves on.
    now = kNow + 3600 + 90;
    // The start is 90 seconds ago and the recording lasts 600, so its row stays in the list while
    // the countdown runs on below zero.
    dialog.OnTimer();
    EXPECT_EQ(dialog.CountdownCaption()->text(), QStringLiteral("Recording now"));
    EXPECT_EQ(dialog.CountdownTime()->text(), QStringLiteral("-00:01:30"));
    EXPECT_TRUE(dialog.CountdownTime()->styleSheet().contains(QStringLiteral("200, 0, 0")));
    EXPECT_EQ(list.topLevelItemCount(), 2);
    now = kNow + 3600 + 601 + 12;
    dialog.OnTimer();
    EXPECT_EQ(list.topLevelItemCount(), 1);
    EXPECT_EQ(dialog.CountdownCaption()->text(), QStringLiteral("Next recording in"));
    // The clock is now 4213 seconds past the base time, 13 seconds after the long recording ended.
    // The next start is at 90061, so 85848 seconds remain: 23 hours, 50 minutes and 48 seconds.
    EXPECT_EQ(dialog.CountdownTime()->text(), QStringLiteral("23:50:48"));

    dialog.resize(640, 420);
    QApplication::processEvents();
    tw::test::SavePicture(dialog, QStringLiteral("sched-scheduled"));
}

TEST_F(RecordingSeriesTest, TheCountdownShowsDaysOnlyWhenADayOrMoreAhead)
{
    // Zero already counts as started and carries the minus sign. Ahead of a start, 86399 seconds
    // is the last value without days, and 90061 is one day, one hour, one minute and one second.
    // After a start the days are dropped, so -90061 reads -01:01:01.
    const struct {
        qint64 seconds;
        int word;
        const char* text;
    } rows[] = {{3661, 284, "01:01:01"},     {86399, 284, "23:59:59"}, {90061, 284, "1 Days 01:01:01"},
                {0, 283, "-00:00:00"},       {-60, 283, "-00:01:00"},  {-90, 283, "-00:01:30"},
                {-90061, 283, "-01:01:01"}};
    for (const auto& row : rows) {
        EXPECT_EQ(CScheduledRecordingsDlg::CountdownWord(row.seconds), row.word) << row.seconds;
        EXPECT_EQ(CScheduledRecordingsDlg::CountdownTimeText(row.seconds), QString::fromLatin1(row.text))
            << row.seconds;
    }
}

TEST_F(RecordingSeriesTest, WithoutComingRecordingsNothingIsCountedDown)
{
    // Four hundred days back. Together with the recording of two days ago it gives a timeline of
    // more than a year that still has to keep two recordings an hour apart as separate marks.
    const qint64 lastYear = kNow - 86400 * 400;
    Schedule(Document(), "1", 0, lastYear, 10);
    Schedule(Document(), "1", 1, lastYear + 3600, 10);
    Schedule(Document(), "2", 0, kNow - 86400 * 2, 10);
    CScheduledRecordingsDlg dialog(&Document(), nullptr, [] { return kNow; });
    dialog.OnTimer();
    EXPECT_EQ(dialog.CountdownCaption()->text(), QStringLiteral("No recording scheduled"));
    EXPECT_TRUE(dialog.CountdownTime()->text().isEmpty());
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);

    // The graph still shows the past recordings, from the first one on, as
    // a series an hour apart.
    ShowAndGrab(dialog, QStringLiteral("past-only"));
    const CTimelineSeries& timeline = *dialog.Chart()->GetTimeline();
    EXPECT_EQ(timeline.GetStart(), lastYear);
    // Has to stop the test when it fails, since the next check indexes the second mark.
    ASSERT_EQ(timeline.GetMarks().size(), 3u);
    EXPECT_EQ(timeline.GetMarks()[1].offset, 3600);
    EXPECT_TRUE(MarksStandOnRecordings(timeline));
    EXPECT_EQ(dialog.Chart()->GetDrawnLabels().value(0), CTimelineSeries::TimeLabel(lastYear));
    EXPECT_EQ(RightBorderGaps(*dialog.Chart()), 0);
}

TEST_F(RecordingSeriesTest, SlotsWithoutSamplesOrClockNeitherCrashNorDrawNumbersThatAreNone)
{
    // Samples and divisor decide between them what a slot is. Without a divisor there is no rate
    // to turn samples into seconds, so the slot is not listed. With a divisor but no samples it is
    // a recording of length zero, listed until its time has passed.
    const struct {
        const char* name;
        quint32 samples;
        quint16 divisor;
        int rows;
        const char* caption;
    } rows[] = {
        {"none", 0, 0, 0, "No recording scheduled"},
        {"no-clock", 48000, 0, 0, "No recording scheduled"}, // no sample rate: not a recording
        {"no-samples", 0, 384, 1, "Next recording in"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The job and the clock variable are declared before the dialog, which refers to both, so
        // they are destroyed after it.
        CBellvaneDoc document;
        // The row with both values zero adds no logger at all, so it covers an empty job rather
        // than an empty slot.
        if (row.samples != 0 || row.divisor != 0) {
            CLoggerData* logger = nullptr;
            document.GetLoggerMap().GetOrAddLogger("5", logger);
            logger->header.schedule[0] = {row.samples, 0, 0, row.divisor, QDateTime::fromSecsSinceEpoch(kNow + 60)};
        }
        qint64 now = kNow;
        CScheduledRecordingsDlg dialog(&document, nullptr, [&now] { return now; });
        EXPECT_EQ(dialog.CountdownCaption()->text(), QString::fromLatin1(row.caption));
        ASSERT_EQ(dialog.List()->topLevelItemCount(), row.rows);
        if (row.rows > 0) {
            EXPECT_EQ(dialog.List()->topLevelItem(0)->text(2), QStringLiteral("0.00 s"));
        }
        ShowAndGrab(dialog, QString::fromLatin1(row.name));
        // Through the recording of no length and past it.
        for (now = kNow + 59; now < kNow + 80; ++now)
            dialog.OnTimer();
        EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
        const std::vector<float>& values = dialog.Chart()->GetTimeline()->Data().values;
        // A recording of no length raises none of the values, yet it keeps its mark: the last row
        // expects one mark over values that are all 0. This is why the check that marks stand on
        // recordings is not used here.
        EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; }));
        EXPECT_EQ(dialog.Chart()->GetTimeline()->GetMarks().size(), std::size_t(row.rows));
        EXPECT_EQ(RightBorderGaps(*dialog.Chart()), 0);
    }
}

TEST_F(RecordingSeriesTest, AnUnknownSensorTypeLeavesTheLoggersColumnOut)
{
    // Set before the dialog is built, because the columns are checked straight after construction:
    // three here, where the usual sensor type gives four.
    GetAppSettings()->sensorType = 7;
    CScheduledRecordingsDlg dialog(&Document(), nullptr, [] { return kNow; });
    EXPECT_EQ(dialog.List()->columnCount(), 3);
}

TEST_F(RecordingSeriesTest, TheScheduledRecordingsCommandOpensTheDialog)
{
    bool shown = false;
    // The handler has to be in place before the command runs: the dialog opens and is answered
    // while execute is still on the stack.
    WhenShown<CScheduledRecordingsDlg>([&shown](CScheduledRecordingsDlg& dialog) {
        shown = true;
        dialog.reject();
    });
    EXPECT_TRUE(App().GetCommands().execute(CDocumentCommands::kCommandScheduledRecordings));
    EXPECT_TRUE(shown);
}

// The demo job's loggers recorded on a morning in March; by June nothing is
// to come, and the dialog shows those recordings on its timeline.
class DemoJobSchedule : public ShellTest
{
protected:
    // The start returns an error text, empty on success. Comparing it with an empty string prints
    // the reason when the demo job could not be opened.
    void SetUp() override { ASSERT_EQ(StartDemoJob().toStdString(), ""); }
};

TEST_F(DemoJobSchedule, TheDemoJobsPastRecordingsAreDrawnWithNothingToCountDown)
{
    CScheduledRecordingsDlg dialog(GetCurrentDocument(), nullptr, [] { return kNow; });
    EXPECT_EQ(dialog.CountdownCaption()->text(), QStringLiteral("No recording scheduled"));
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 0);
    ShowAndGrab(dialog, QStringLiteral("demo"));
    const CTimelineSeries& timeline = *dialog.Chart()->GetTimeline();
    // The count comes first, since the check on the marks also passes for a timeline that has
    // none. The two recordings are an hour apart, as the labels below show.
    EXPECT_EQ(timeline.GetMarks().size(), 2u);
    EXPECT_TRUE(MarksStandOnRecordings(timeline));
    EXPECT_EQ(dialog.Chart()->GetDrawnLabels(), (QStringList{"02:00:00", "03:00:00"}));
    EXPECT_EQ(RightBorderGaps(*dialog.Chart()), 0);
}

// --- Quick Recording Series ---

TEST_F(RecordingSeriesTest, TheQuickSeriesShowsItsTimelineAndTheMemoryItFills)
{
    GetAppSettings()->softwareMode = 1;
    CQuickRecordingSeriesDlg dialog(&Document(), nullptr, [] { return kNow; });
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Quick Recording Series"));
    // 4800 Hz x 5 recordings x 10 s: 50 s, 37 % of a logger's memory.
    EXPECT_EQ(dialog.MemoryBar()->GetText(), QStringLiteral("50 s (37%)"));
    // The bar counts samples, not seconds: 4800 a second for 5 recordings of 10 seconds makes
    // 240000.
    EXPECT_EQ(dialog.MemoryBar()->GetFilledCount(), 240000);
    EXPECT_EQ(dialog.PeriodButton(0)->text(), QStringLiteral("Small Diameter Metal  (10)"));
    EXPECT_EQ(dialog.IntervalList()->currentText(), QStringLiteral("15 minutes"));
    EXPECT_FALSE(dialog.RepeatGroup()->isVisible());

    // Waiting 15 minutes from 10:00:00: the first start at 10:15:04.
    dialog.StartAfterWaitButton()->click();
    // The wait by itself ends at 10:15:00, and the series begins four seconds beyond that.
    EXPECT_EQ(dialog.SeriesStart(kNow), QDateTime::fromSecsSinceEpoch(kNow + 15 * 60 + 4));
    // Fetched after the click, so that it holds the series for the new way of starting.
    const std::shared_ptr<CTimelineSeries> timeline = dialog.Chart()->GetTimeline();
    ASSERT_EQ(timeline->GetMarks().size(), 5u);
    // Recordings start 15 minutes apart, start to start.
    EXPECT_EQ(timeline->GetMarks()[1].time - timeline->GetMarks()[0].time, 15 * 60);
    dialog.resize(dialog.sizeHint());
    QApplication::processEvents();
    tw::test::SavePicture(dialog, QStringLiteral("sched-quick"));
    // Below the plot: the first start's time, then those with room for
    // their labels; the present time under the cursor.
    const QStringList drawn = dialog.Chart()->GetDrawnLabels();
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_EQ(drawn.front(), QStringLiteral("10:15:04"));
    EXPECT_LE(drawn.size(), 5);
    EXPECT_EQ(dialog.Chart()->GetTimeText(), QStringLiteral("10:00:00"));

    dialog.AdvancedButton()->click();
    EXPECT_TRUE(dialog.RepeatGroup()->isVisible());
    EXPECT_EQ(dialog.AdvancedButton()->text(), QStringLiteral("<< Less"));
    // The repeat count is in addition to the first pass: 3 repeats make 4 passes of 5 recordings,
    // so 20 recordings of 10 seconds. The 200 seconds are shown as 146 %, not cut off at 100.
    dialog.RepeatCount()->setValue(3);
    EXPECT_EQ(dialog.MemoryBar()->GetText(), QStringLiteral("200 s (146%)"));
    EXPECT_EQ(dialog.MemoryBar()->GetCellColour(0), 12);
    QApplication::processEvents();
    tw::test::SavePicture(dialog, QStringLiteral("sched-quick-advanced"));
}

// A series starting now puts its first start and the present time under the
// same tick, one row above the other; started after a wait, the present time
// stands at the plot's left. Either way every label is read whole, the y
// labels in the narrow column of the advanced mode too.
TEST_F(RecordingSeriesTest, TheQuickSeriesTimelineDrawsEveryLabelWholeAndApart)
{
    GetAppSettings()->softwareMode = 1;
    qint64 now = kNow;
    CQuickRecordingSeriesDlg dialog(&Document(), nullptr, [&now] { return now; });
    dialog.show();
    dialog.resize(dialog.sizeHint());
    dialog.StartDate()->setDate(QDate(2026, 6, 1));
    dialog.StartTime()->setTime(QTime(10, 0, 0));
    // With the clock at 10:00:03 and the first start at 10:00:04, the two labels are centred on
    // nearly the same spot, the closest they come. They can both be whole only when they stand on
    // separate rows.
    now += 3;
    dialog.OnTimer();
    QApplication::processEvents();
    CRecordingTimelineChart& chart = *dialog.Chart();
    EXPECT_EQ(chart.GetDrawnLabels().value(0), QStringLiteral("10:00:04"));
    ASSERT_TRUE(chart.GetTimeLabels().present.has_value());
    EXPECT_EQ(chart.GetTimeLabels().present->text, QStringLiteral("10:00:03"));
    // The faults are joined into one string and compared with an empty one, so a failure prints
    // which labels are cut or overlap.
    EXPECT_EQ(MisplacedTimelineTexts(chart).join("; ").toStdString(), "");
    QStringList texts;
    for (const auto& [text, place] : TimelineTexts(chart))
        texts << text;
    // A label that was not drawn cannot be misplaced, so the check above would pass without the y
    // labels. This makes sure they are there.
    for (const char* label : {"0.25", "0.50", "0.75"})
        EXPECT_TRUE(texts.contains(label)) << label;

    // The wait moves the first start well to the right of the present time, the other arrangement
    // of the labels. OnTimer brings the chart up to date before it is measured.
    dialog.StartAfterWaitButton()->click();
    dialog.OnTimer();
    QApplication::processEvents();
    EXPECT_GE(chart.GetDrawnLabels().size(), 2);
    EXPECT_TRUE(chart.GetTimeLabels().present.has_value());
    EXPECT_EQ(MisplacedTimelineTexts(chart).join("; ").toStdString(), "");
}

// Labels of the recordings' starts go on the first row, centred on their
// ticks, the present time on the second; a label that would reach out of the
// band, or a start that would run into the one before it, is left out.
TEST(RecordingTimelineLabels, OnlyLabelsThatLieWholeAndApartArePlaced)
{
    using Chart = CRecordingTimelineChart;
    // The band is 34 high and holds two rows of 15, which leaves 2 above and 2 below: the first
    // row starts at 102 and the second at 117.
    const ChartRect band{0, 100, 300, 134};
    // A spot is a text, its width and its centre, so width 40 at centre 30 covers 10 to 50. At
    // centre 20 it starts exactly on the left edge and stays, at 19 it is out; on the right 280 is
    // the last that fits. In the second row b starts 5 after a ends, which is too close, and c
    // starts 10 after. Only placed labels count as neighbours: c would overlap b, but b was left
    // out.
    const struct {
        const char* name;
        std::vector<Chart::LabelSpot> starts;
        Chart::LabelSpot present;
        QStringList placed;
        bool presentPlaced;
    } rows[] = {
        {"apart", {{"a", 40, 30}, {"b", 40, 100}}, {"now", 40, 30}, {"a", "b"}, true},
        {"running into the one before", {{"a", 40, 30}, {"b", 40, 75}, {"c", 40, 80}}, {"now", 40, 150}, {"a", "c"},
         true},
        {"past the left edge", {{"a", 40, 19}, {"b", 40, 20}}, {"now", 40, 19}, {"b"}, false},
        {"past the right edge", {{"a", 40, 280}, {"b", 40, 281}}, {"now", 40, 281}, {"a"}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Chart::TimeLabels labels = Chart::PlaceTimeLabels(row.starts, row.present, band, 15);
        QStringList placed;
        for (const Chart::TimeLabel& label : labels.starts) {
            placed << label.text;
            EXPECT_EQ(label.place.top, 102);
            EXPECT_EQ(label.place.Height(), 15);
        }
        EXPECT_EQ(placed, row.placed);
        // A difference here ends the test, so the place below is compared only when a present time
        // was expected and given.
        ASSERT_EQ(labels.present.has_value(), row.presentPlaced);
        if (labels.present)
            EXPECT_EQ(labels.present->place, (ChartRect{row.present.centre - 20, 117, row.present.centre + 20, 132}));
    }
}

TEST_F(RecordingSeriesTest, SpinStepsBeyondTheirRangesAreIgnored)
{
    CQuickRecordingSeriesDlg dialog(&Document(), nullptr, [] { return kNow; });
    // Each row puts a spin box on an end of its range and steps outward. The value has to stay
    // there, neither passing the limit nor wrapping round to the other end. One dialog serves all
    // rows, since each sets its own starting value.
    const struct {
        QSpinBox* spin;
        int from, step, shown;
    } rows[] = {{dialog.Recordings(), 1, -1, 1}, {dialog.Recordings(), 9, 1, 9}, {dialog.UserPeriod(), 9999, 1, 9999},
                {dialog.RepeatCount(), 0, -1, 0}, {dialog.RepeatCount(), 9, 1, 9}};
    for (const auto& row : rows) {
        row.spin->setValue(row.from);
        row.spin->stepBy(row.step);
        EXPECT_EQ(row.spin->value(), row.shown);
    }
}

TEST_F(RecordingSeriesTest, SeriesThatCannotBeProgrammedAreRefusedWithTheDialogKept)
{
    GetAppSettings()->softwareMode = 1;
    // Each row breaks one rule and keeps clear of the others, so the expected message shows which
    // check refused. Nine recordings with 3 repeats are 36 entries, over the 32, but at one second
    // each they last 36 seconds and fit the memory. Two recordings of 61 seconds fit as well and
    // fail for the shortest interval. The last start is a minute before the dialog's clock.
    const struct {
        const char* name;
        std::function<void(CQuickRecordingSeriesDlg&)> choose;
        const char* refusal;
    } rows[] = {
        {"memory", [](CQuickRecordingSeriesDlg& d) { d.RepeatCount()->setValue(3); },
         "do not fit into the memory"},
        {"32 entries",
         [](CQuickRecordingSeriesDlg& d) {
             d.PeriodButton(3)->click();
             d.UserPeriod()->setValue(1);
             d.Recordings()->setValue(9);
             d.RepeatCount()->setValue(3);
         },
         "A logger can hold at most 32 recordings.\n\nNumber of recordings times (Repeat + 1) must not exceed 32."},
        {"overlap",
         [](CQuickRecordingSeriesDlg& d) {
             d.PeriodButton(3)->click();
             d.UserPeriod()->setValue(61);
             d.Recordings()->setValue(2);
             d.IntervalList()->setCurrentIndex(0);
         },
         "shorter than a recording"},
        {"past start",
         [](CQuickRecordingSeriesDlg& d) {
             d.StartAtButton()->click();
             d.StartDate()->setDate(QDate(2026, 6, 1));
             d.StartTime()->setTime(QTime(9, 59, 0));
         },
         "not after the present time"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CQuickRecordingSeriesDlg dialog(&Document(), nullptr, [] { return kNow; });
        row.choose(dialog);
        // Announced before OnOK, because the message box appears and is answered inside that call.
        m_unexpectedBoxes.expectMessage(QString::fromLatin1(row.refusal));
        dialog.OnOK();
        // A dialog that has not been closed has this result from the beginning, so it shows that
        // OK did not accept the choices.
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_TRUE(m_unexpectedBoxes.allShown());
    }
    EXPECT_FALSE(Document().IsModified());
}

class QuickSeriesWithLoggers : public LoggerDialogTest
{
protected:
    // Runs the command and, once the dialog shows, `use` on it; whether the
    // dialog ended with OK.
    bool RunCommand(const std::function<void(CQuickRecordingSeriesDlg&)>& use)
    {
        bool accepted = false;
        // The result is read directly after the callback. An accepted dialog must not be rejected
        // afterwards, as that would replace its result, and one still open has to be closed or the
        // command would not return. If no dialog shows, the answer stays false.
        WhenShown<CQuickRecordingSeriesDlg>([&](CQuickRecordingSeriesDlg& dialog) {
            use(dialog);
            accepted = dialog.result() == QDialog::Accepted;
            if (!accepted)
                dialog.reject();
        });
        EXPECT_TRUE(App().GetCommands().execute(CDocumentCommands::kCommandQuickRecordingSeries));
        return accepted;
    }
};

TEST_F(QuickSeriesWithLoggers, TheQuickSeriesProgramsEveryConnectedLogger)
{
    StartWithLoggers(2);
    QDateTime earliest;
    QDateTime latest;
    const bool accepted = RunCommand([&](CQuickRecordingSeriesDlg& dialog) {
        dialog.StartAfterWaitButton()->click();
        dialog.WaitList()->setCurrentIndex(0);
        // The command builds the dialog itself, on the real clock, so the exact start is not known
        // beforehand. Computing it just before and just after OK gives the two bounds that the
        // programmed start is checked against.
        earliest = dialog.SeriesStart(QDateTime::currentSecsSinceEpoch());
        dialog.OnOK();
        latest = dialog.SeriesStart(QDateTime::currentSecsSinceEpoch());
    });
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(GetCurrentDocument()->IsModified());
    EXPECT_TRUE(Letters().contains('S')) << "the clocks were set without asking";
    EXPECT_TRUE(Letters().contains('W'));
    const QDateTime never = CDataConvert::MakeLocalTime(2000, 1, 1, 0, 0, 0);
    for (int position = 1; position <= 2; ++position) {
        const SimLogger logger = SimulatedLogger(position);
        const auto& schedule = logger.header.schedule;
        // A minute's wait from OK, shifted by the time the job took to get
        // to the loggers: between the starts computed before and after it,
        // give or take the start grid's few seconds.
        EXPECT_GE(earliest.secsTo(schedule[0].startTime), -8);
        EXPECT_LE(latest.secsTo(schedule[0].startTime), 8);
        // Intervals are measured from the first start rather than from the one before, so rounding
        // cannot add up unnoticed: the fifth recording has to begin exactly 3600 seconds after the
        // first.
        for (int index = 1; index < 5; ++index)
            EXPECT_EQ(schedule[0].startTime.secsTo(schedule[std::size_t(index)].startTime), 15 * 60 * index);
        EXPECT_EQ(schedule[0].samples, 10u * 4800);
        EXPECT_EQ(schedule[0].divisor, 384);
        // The entries left over never run: the job's shift keeps them in 2000.
        for (std::size_t index : {5u, 31u})
            EXPECT_EQ(schedule[index].startTime.date(), never.date());
        EXPECT_EQ(schedule[31].samples, 40000u);
    }
    // The choices became the defaults.
    EXPECT_EQ(GetAppSettings()->seriesStartTimeMethod, 1);
    EXPECT_EQ(GetAppSettings()->minutesToSeriesStart, 1);
}

TEST_F(QuickSeriesWithLoggers, CancelAtTheClockQuestionReturnsToTheDialog)
{
    // This setting makes the dialog ask before it sets the loggers' clocks. The question is
    // answered with Cancel here, which has to return to the dialog.
    StartWithLoggers(2, 2, [](CAppSettings& settings) { settings.confirmSynchronisationQuickSetup = 1; });
    m_unexpectedBoxes.expectMessage(QStringLiteral("Set the logger clocks"), tw::ui::IDCANCEL);
    bool stayedOpen = false;
    const bool accepted = RunCommand([&stayedOpen](CQuickRecordingSeriesDlg& dialog) {
        dialog.StartAfterWaitButton()->click();
        dialog.OnOK();
        // Looked at inside the callback, because RunCommand closes a dialog that was not accepted
        // before it returns.
        stayedOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
    });
    EXPECT_FALSE(accepted);
    EXPECT_TRUE(stayedOpen);
    // No command letter at all: the question comes before the first exchange with the loggers, so
    // a cancel leaves them untouched.
    EXPECT_TRUE(Letters().isEmpty());
    EXPECT_FALSE(GetCurrentDocument()->IsModified());
}

TEST_F(QuickSeriesWithLoggers, TheWizardBarsTaskProgramsTheSeriesThenShowsTheLayout)
{
    StartWithLoggers(2);
    WhenShown<CQuickRecordingSeriesDlg>([](CQuickRecordingSeriesDlg& dialog) {
        dialog.StartAfterWaitButton()->click();
        dialog.OnOK();
    });
    // The step counts as done when the dialog ended with OK, and it then becomes the current step.
    // A later test cancels the same dialog and gets false.
    EXPECT_TRUE(App().GetMainFrame()->RunTaskStep(CMainFrame::kTaskQuickRecordingSeries));
    EXPECT_EQ(App().GetMainFrame()->GetCurrentTaskStep(), CMainFrame::kTaskQuickRecordingSeries);
    EXPECT_TRUE(Letters().contains('W'));
    EXPECT_TRUE(GetCurrentDocument()->IsModified());
}

TEST_F(RecordingSeriesTest, AFailedProgrammingLeavesTheDialogOpenAndTheJobUnmodified)
{
    // The fixture's COM1 leads nowhere.
    m_unexpectedBoxes.expectMessage(QStringLiteral("The communications port could not be opened"))
        .expectMessage(QStringLiteral("These errors occurred while talking to the loggers"));
    // The flag is set before the handler's own reject, which is needed to let the command return.
    // Both messages, the port that does not open and the summary of errors, appear during OnOK.
    bool stayedOpen = false;
    WhenShown<CQuickRecordingSeriesDlg>([&stayedOpen](CQuickRecordingSeriesDlg& dialog) {
        dialog.StartAfterWaitButton()->click();
        dialog.OnOK();
        stayedOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
        dialog.reject();
    });
    EXPECT_TRUE(App().GetCommands().execute(CDocumentCommands::kCommandQuickRecordingSeries));
    EXPECT_TRUE(stayedOpen);
    EXPECT_FALSE(Document().IsModified());

    // The task sequence stops there too.
    WhenShown<CQuickRecordingSeriesDlg>([](CQuickRecordingSeriesDlg& dialog) { dialog.reject(); });
    EXPECT_FALSE(App().GetMainFrame()->RunTaskStep(CMainFrame::kTaskQuickRecordingSeries));
}

// --- Setup Recording Series ---

CSetupRecordingSeriesDlg* MakeSeriesDialog(int notch = 50)
{
    // Nothing else takes the dialog here, so the caller owns it and each test puts it in a
    // unique_ptr. The values are those of slot 3: 40000 samples at 4800 Hz from two seconds before
    // a full minute, with a low pass of 2048.
    return new CSetupRecordingSeriesDlg(3, nullptr, CDataConvert::MakeLocalTime(2026, 6, 1, 12, 0, 58), 4800, 40000,
                                        notch, 2048);
}

TEST_F(RecordingSeriesTest, TheSeriesDialogShowsTheSlotsValuesAndTheRecordingTime)
{
    std::unique_ptr<CSetupRecordingSeriesDlg> dialog(MakeSeriesDialog());
    dialog->show();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Setup Recording Series"));
    EXPECT_EQ(dialog->Edit(CSetupRecordingSeriesDlg::kFirstSlotEdit)->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog->Edit(CSetupRecordingSeriesDlg::kRecordingsEdit)->text(), QStringLiteral("1"));
    EXPECT_EQ(dialog->Edit(CSetupRecordingSeriesDlg::kIntervalEdit)->text(), QStringLiteral("15"));
    EXPECT_EQ(dialog->NotchList()->currentText(), QStringLiteral("50Hz"));
    // 40000 samples divided by 4800 a second. A frequency outside the accepted 720 to 5500, such
    // as 6000, gives no time, so the text is emptied until the value is valid again.
    EXPECT_EQ(dialog->Readout()->text(), QStringLiteral("= 8.33 s"));
    dialog->Edit(CSetupRecordingSeriesDlg::kFrequencyEdit)->setText(QStringLiteral("6000"));
    EXPECT_TRUE(dialog->Readout()->text().isEmpty());
    dialog->Edit(CSetupRecordingSeriesDlg::kFrequencyEdit)->setText(QStringLiteral("4800"));
    dialog->resize(dialog->sizeHint());
    QApplication::processEvents();
    tw::test::SavePicture(*dialog, QStringLiteral("sched-series"));

    // 12:00:58 is programmed as 12:01:00; the values come back as typed.
    dialog->Edit(CSetupRecordingSeriesDlg::kRecordingsEdit)->setText(QStringLiteral("4"));
    dialog->NotchList()->setCurrentIndex(1);
    dialog->OnOK();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    // The start is moved on to the next full minute from 58 seconds, while the other values come
    // back as entered. The second entry of the notch list is the 60 Hz returned below.
    EXPECT_EQ(dialog->GetStartTime(), CDataConvert::MakeLocalTime(2026, 6, 1, 12, 1, 0));
    EXPECT_EQ(dialog->GetFirstSlot(), 3);
    EXPECT_EQ(dialog->GetRecordingCount(), 4);
    EXPECT_EQ(dialog->GetIntervalMinutes(), 15);
    EXPECT_EQ(dialog->GetSettings().notchFrequency, 60);
    EXPECT_EQ(dialog->GetSettings().samples, 40000);
}

TEST_F(RecordingSeriesTest, TheSeriesDialogRefusesValuesALoggerCannotRecord)
{
    // One field is changed in each row and the rest keep valid values, so the refusal belongs to
    // that field. The row with 31 recordings is refused over the first slot: 31 of them fit the 32
    // slots from slot 1 or 2, but not from 3. Its full stop keeps the expected text from matching
    // a range that ends in a longer number.
    const struct {
        int edit;
        const char* typed;
        const char* refusal;
    } rows[] = {
        {CSetupRecordingSeriesDlg::kSamplesEdit, "0", "between 1 and 1354410"},
        {CSetupRecordingSeriesDlg::kFrequencyEdit, "5501", "between 720 and 5500"},
        {CSetupRecordingSeriesDlg::kLowPassEdit, "0", "between 300 and 2300"},
        {CSetupRecordingSeriesDlg::kLowPassEdit, "2301", "between 300 and 2300"},
        {CSetupRecordingSeriesDlg::kRecordingsEdit, "33", "between 1 and 32"},
        // From slot 3, 31 recordings would leave the 32 slots.
        {CSetupRecordingSeriesDlg::kRecordingsEdit, "31", "between 1 and 2."},
        {CSetupRecordingSeriesDlg::kFirstSlotEdit, "0", "between 1 and 32"},
        {CSetupRecordingSeriesDlg::kSamplesEdit, "x", "Please enter an integer."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed);
        // A new dialog for each row, so that a refused value does not carry over into the next
        // one.
        std::unique_ptr<CSetupRecordingSeriesDlg> dialog(MakeSeriesDialog());
        dialog->Edit(row.edit)->setText(QString::fromLatin1(row.typed));
        m_unexpectedBoxes.expectMessage(QString::fromLatin1(row.refusal));
        dialog->OnOK();
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        EXPECT_TRUE(m_unexpectedBoxes.allShown());
    }
}

TEST_F(RecordingSeriesTest, TheIntervalHoldsAMinuteAndARecording)
{
    // The least interval is the recording's length rounded up to whole minutes. 8.33 seconds give
    // 1, so 0 is refused; 282.2 seconds are 4.7 minutes and give 5, so 4 is refused. With one
    // recording even 0 passes.
    const struct {
        const char* samples;
        const char* recordings;
        const char* interval;
        const char* refusal; // none: accepted
    } rows[] = {
        {"40000", "2", "0", "between 1 and 32767"},
        {"40000", "2", "1", nullptr},
        // 1354410 samples at 4800 Hz last 282.2 s: at least 5 minutes.
        {"1354410", "2", "4", "between 5 and 32767"},
        {"1354410", "2", "5", nullptr},
        // A single recording has no interval to check.
        {"1354410", "1", "0", nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.samples) + " " + row.interval);
        std::unique_ptr<CSetupRecordingSeriesDlg> dialog(MakeSeriesDialog());
        dialog->Edit(CSetupRecordingSeriesDlg::kSamplesEdit)->setText(QString::fromLatin1(row.samples));
        dialog->Edit(CSetupRecordingSeriesDlg::kRecordingsEdit)->setText(QString::fromLatin1(row.recordings));
        dialog->Edit(CSetupRecordingSeriesDlg::kIntervalEdit)->setText(QString::fromLatin1(row.interval));
        if (row.refusal)
            m_unexpectedBoxes.expectMessage(QString::fromLatin1(row.refusal));
        dialog->OnOK();
        // One comparison covers both outcomes: a row without a refusal has to be accepted, and a
        // row with one has to leave the dialog unaccepted.
        EXPECT_EQ(dialog->result() == QDialog::Accepted, row.refusal == nullptr);
        EXPECT_TRUE(m_unexpectedBoxes.allShown());
    }
}

TEST_F(RecordingSeriesTest, AnUnknownNotchShowsNoChoiceAndComesBackUnchanged)
{
    // A notch of 0 matches no entry of the list, so nothing is selected. On OK the dialog has to
    // hand back the value it was given, since there is no selection to read one from.
    std::unique_ptr<CSetupRecordingSeriesDlg> dialog(MakeSeriesDialog(0));
    EXPECT_EQ(dialog->NotchList()->currentIndex(), -1);
    dialog->OnOK();
    ASSERT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->GetSettings().notchFrequency, 0);
}

}
}
