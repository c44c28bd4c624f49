/*
 * Exercises the temperature window from the logger records in a job through to its chart, toolbar
 * lists, status bar, titles and PDF output. The fixture owns the settings and the job; a test
 * fills in loggers first and then opens a frame, which builds its series from the job. Toolbar
 * actions are driven through the command table or the frame's handlers, and results are read from
 * the chart and the lists. Frames are locals of each test, so they are gone before the job and
 * settings they use.
 */
#include "charts/ui/TemperatureChart.h"
#include "charts/ui/TemperatureFrame.h"
#include "charts/ui/TemperatureView.h"
#include "fixtures/Picture.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/commands/CommandTable.h"
#include "platform/print/PrintRun.h"
#include "platform/settings/MemoryRegistry.h"

#include "fixtures/TempFolder.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QFile>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

class TemperatureWindowTest : public ::testing::Test
{
protected:
    TemperatureWindowTest()
    {
        CChartModel::SetFontScalingReference(QSize());
        SetAppSettings(&settings);
        settings.SetDefaultPalette();
        GetWordTable()->SetString(230, "Logger");
        // The literal is split because C is also a hex digit: written together, the escape would
        // take it in as part of the number.
        GetWordTable()->SetString(422, "\xB0" "C"); // the degree sign in Windows-1252
    }
    // Runs before the members are destroyed, so the global pointer is cleared while the settings
    // still exist.
    ~TemperatureWindowTest() override { SetAppSettings(nullptr); }

    // A logger whose log warms by a hundredth of a degree a reading from `base`.
    CLoggerData& AddLogger(const QByteArray& id, qint16 interval, float base)
    {
        // The map creates the logger if the id is new and keeps it; the reference returned below
        // is to the job's own record.
        CLoggerData* logger = nullptr;
        job.GetLoggerMap().GetOrAddLogger(id, logger);
        CTemperatureLog& log = logger->temperatureLog;
        log.interval = interval;
        // Without a time zone this is local clock time, which matters when the chart turns it into
        // seconds.
        log.endTime = QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0));
        for (int i = 0; i < CTemperatureLog::kSamples; ++i)
            log.samples[static_cast<size_t>(i)] = base + 0.01f * static_cast<float>(i);
        return *logger;
    }

    // The caller owns the frame. It is shown and exposed before use, so that the plot has its real
    // size and mouse positions mean something.
    std::unique_ptr<CTemperatureFrame> Open()
    {
        auto frame = std::make_unique<CTemperatureFrame>(&job);
        frame->resize(750, 400);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        return frame;
    }

    static bool Checked(CTemperatureFrame& frame, int id)
    {
        // Brings the actions up to date with the window's state before one is read.
        frame.GetCommands().updateAll();
        return frame.GetCommands().findAction(id)->isChecked();
    }
    static bool Enabled(CTemperatureFrame& frame, int id)
    {
        frame.GetCommands().updateAll();
        return frame.GetCommands().findAction(id)->isEnabled();
    }

    tw::settings::MemoryRegistry registry;
    CAppSettings settings{registry};
    // Declared after the settings, so the job is destroyed before them.
    CBellvaneDoc job;
};

}

TEST_F(TemperatureWindowTest, OneSeriesPerLoggerAgainstTheTimeOfEachReading)
{
    AddLogger("12", 15, 10.0f);
    AddLogger("3", 0, 20.0f); // no interval: a reading a minute
    auto frame = Open();
    CTemperatureChart& chart = *frame->GetChart();
    EXPECT_EQ(chart.GetGraphType(), 0);
    // The end time is the loggers' clock time; the axis reads seconds as UTC.
    const ChartX end = QDateTime(QDate(2026, 3, 5), QTime(12, 0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    struct Expected
    {
        int slot;
        const char* name;
        // Seconds between readings: an interval of 15 minutes gives 900, and a missing one counts
        // as 1 minute, giving 60.
        ChartX step;
        float first;
    };
    // Loggers in numeric order; the last one added is current.
    for (const Expected& row : {Expected{0, "Logger 3", 60, 20.0f}, Expected{1, "Logger 12", 900, 10.0f}}) {
        // Logger 3 comes first although it was added second and sorts after 12 as text.
        SCOPED_TRACE(row.name);
        const ChartSeriesData& data = *chart.GetSeriesData(row.slot);
        EXPECT_EQ(data.name, row.name);
        EXPECT_TRUE(data.title.isEmpty());
        EXPECT_EQ(data.count, CTemperatureLog::kSamples);
        EXPECT_EQ(data.xStep, row.step);
        // The first reading lies a full log's length before the end, so the last one sits one step
        // before the end time, not on it.
        EXPECT_EQ(data.firstX, end - row.step * CTemperatureLog::kSamples);
        EXPECT_EQ(data.xEnd, end);
        EXPECT_FLOAT_EQ(data.values.front(), row.first);
        EXPECT_FLOAT_EQ(data.values.back(), row.first + 0.01f * (CTemperatureLog::kSamples - 1));
        // The samples rise steadily, so the smallest is the first and the largest is the last.
        EXPECT_FLOAT_EQ(data.yMin, row.first);
        EXPECT_FLOAT_EQ(data.yMax, data.values.back());
        EXPECT_EQ(data.valueFormat, "%.2f");
        // The Windows-1252 byte from the word table must arrive as the Unicode degree sign.
        EXPECT_EQ(data.units, QString::fromUtf8("\u00B0C"));
    }
    EXPECT_EQ(chart.GetCurrentSeriesIndex(), 1);

    // One pane at first; the lists name the panes and, until a series is
    // chosen, every series, the current one first.
    EXPECT_EQ(chart.GetShownCount(), 1);
    QComboBox& panes = *frame->GetPaneCountList();
    // One entry for each possible number of panes, so two loggers give "1" and "2".
    ASSERT_EQ(panes.count(), 2);
    EXPECT_EQ(panes.itemText(1), "2");
    EXPECT_EQ(panes.currentIndex(), 0);
    QComboBox& series = *frame->GetSeriesList();
    ASSERT_EQ(series.count(), 2);
    // The leading number is the slot plus one, which stays with the logger whatever its place in
    // the list.
    EXPECT_EQ(series.itemText(0), "2 - Logger 12");
    EXPECT_EQ(series.itemText(1), "1 - Logger 3");
}

TEST_F(TemperatureWindowTest, ToolbarShowsPanesSelectsSeriesAndZooms)
{
    AddLogger("12", 15, 10.0f);
    AddLogger("3", 5, 20.0f);
    auto frame = Open();
    CTemperatureChart& chart = *frame->GetChart();
    EXPECT_FALSE(Enabled(*frame, CTemperatureFrame::IdLastSeries));

    // The argument is a row of the list, not a slot: row 0 is the current series, Logger 12.
    frame->OnSeriesListChosen(0);
    EXPECT_EQ(frame->GetSeriesList()->count(), 1); // the shown series only
    // Row 1 of the pane list stands for two panes.
    frame->OnPaneCountChosen(1);
    EXPECT_EQ(chart.GetShownCount(), 2);
    EXPECT_EQ(frame->GetSeriesList()->count(), 2);
    ASSERT_TRUE(Enabled(*frame, CTemperatureFrame::IdLastSeries));
    // From Logger 12 in slot 1 this goes to slot 0, and the list is reordered to put that series
    // first.
    frame->GetCommands().findAction(CTemperatureFrame::IdLastSeries)->trigger();
    EXPECT_EQ(chart.GetCurrentSeriesIndex(), 0);
    EXPECT_EQ(frame->GetSeriesList()->itemText(0), "1 - Logger 3");
    EXPECT_EQ(frame->GetSeriesList()->currentIndex(), 0);

    // Logger 3 now heads the list, so row 1 is Logger 12 again.
    frame->OnSeriesListChosen(1);
    EXPECT_EQ(chart.GetCurrentSeriesIndex(), 1);
    EXPECT_EQ(frame->GetSeriesList()->itemText(0), "2 - Logger 12");

    QAction* zoomX = frame->GetCommands().findAction(CTemperatureFrame::IdZoomX);
    zoomX->trigger();
    EXPECT_EQ(chart.GetActiveTool(), CChartWnd::ToolZoomX);
    EXPECT_TRUE(Checked(*frame, CTemperatureFrame::IdZoomX));
    EXPECT_FALSE(Checked(*frame, CTemperatureFrame::IdZoomXY));
    // Triggering the active tool once more puts it away.
    zoomX->trigger();
    EXPECT_FALSE(Checked(*frame, CTemperatureFrame::IdZoomX));

    const ChartX fullMin = chart.GetShownXMin();
    // The x axis is in seconds, so this shows one day, starting 86400 seconds after the full
    // view's left edge.
    chart.ZoomTo(fullMin + 86400, fullMin + 2 * 86400, 0.0f, 100.0f);
    EXPECT_NE(chart.GetShownXMin(), fullMin);
    frame->GetCommands().findAction(CTemperatureFrame::IdZoomFull)->trigger();
    EXPECT_EQ(chart.GetShownXMin(), fullMin);

    // An open list stops the chart's drawing until it closes.
    frame->GetSeriesList()->showPopup();
    EXPECT_FALSE(chart.IsDrawingEnabled());
    frame->GetSeriesList()->hidePopup();
    EXPECT_TRUE(chart.IsDrawingEnabled());
}

TEST_F(TemperatureWindowTest, StatusBarShowsTimeAndValueUnderTheMouse)
{
    AddLogger("3", 1, 20.0f);
    auto frame = Open();
    CTemperatureChart& chart = *frame->GetChart();
    const ChartRect plot = chart.GetPlotRect();
    const QPoint at((plot.left + plot.right) / 2, (plot.top + plot.bottom) / 2);
    QTest::mouseMove(&chart, at);
    QString time;
    QString date;
    // The expected text is made with the chart's own conversion from pixel to time, so the test
    // checks what reaches the pane, not the conversion.
    chart.FormatX(chart.PixelToX(at.x(), false), time, date);
    EXPECT_EQ(frame->GetPaneText(CTemperatureFrame::PanePosition), time + "  " + date);
    EXPECT_TRUE(frame->GetPaneText(CTemperatureFrame::PanePosition).contains("/26"));
    float value = 0.0f;
    int index = -1;
    // Finding no reading under the mouse would leave nothing to compare, hence the assertion.
    ASSERT_TRUE(chart.GetValueAt(0, at.x(), at.y(), value, index));
    EXPECT_EQ(frame->GetPaneText(CTemperatureFrame::PaneValue), QString::asprintf("%.2f", value));
}

TEST_F(TemperatureWindowTest, JobWithoutLoggersOpensAnEmptyChart)
{
    auto frame = Open();
    // -1 means that there is no current series; both lists stay empty too, with not even a choice
    // of one pane.
    EXPECT_EQ(frame->GetChart()->GetCurrentSeriesIndex(), -1);
    EXPECT_EQ(frame->GetSeriesList()->count(), 0);
    EXPECT_EQ(frame->GetPaneCountList()->count(), 0);
    EXPECT_FALSE(Enabled(*frame, CTemperatureFrame::IdLastSeries));
}

// A logger that was never downloaded keeps the record every logger starts
// with; it has no readings, and drawing its zeros would invent days at 0
// degrees. A saved job reads that record back unchanged.
TEST_F(TemperatureWindowTest, LoggersWithoutReadingsDrawNothingAndTheWindowSaysSo)
{
    GetWordTable()->SetString(CTemperatureView::kWordNoTemperatures, "No temperatures");
    CLoggerData* never = nullptr;
    job.GetLoggerMap().GetOrAddLogger("5", never);
    // Confirms that a newly made logger really holds the default record, without which the rest
    // would prove nothing.
    ASSERT_TRUE(never->temperatureLog.IsDefaultRecord());
    {
        // This frame lives only in the inner block, so it is gone before a logger with readings is
        // added and a new window opened.
        auto frame = Open();
        EXPECT_EQ(frame->GetChart()->GetCurrentSeriesIndex(), -1);
        EXPECT_EQ(frame->GetSeriesList()->count(), 0);
        const QList<QLabel*> labels = frame->GetView()->findChildren<QLabel*>();
        ASSERT_EQ(labels.size(), 1);
        EXPECT_TRUE(labels[0]->isVisible());
        EXPECT_EQ(labels[0]->text(), "No temperatures");
        tw::test::SavePicture(*frame, QStringLiteral("temperature-none"));
    }
    // Neither a zero interval nor a first reading of 0 may count as an empty log; the rising
    // samples set it apart from the default record.
    AddLogger("12", 0, 0.0f); // no interval, but readings from 0 degrees up
    auto frame = Open();
    ASSERT_EQ(frame->GetSeriesList()->count(), 1);
    EXPECT_EQ(frame->GetSeriesList()->itemText(0), "1 - Logger 12");
    // The notice label still exists but is hidden once there is something to draw.
    EXPECT_FALSE(frame->GetView()->findChildren<QLabel*>()[0]->isVisible());
}

TEST_F(TemperatureWindowTest, TwoWindowsGetNumberedTitlesAndLeaveTheJobOpen)
{
    AddLogger("3", 1, 20.0f);
    // Stands for another window on the job, so the list of views holds something besides
    // temperature views.
    tw::docview::View jobView;
    job.AddView(&jobView);
    auto first = Open();
    first->SetFrameTitle(job.MakeUniqueFrameTitle(CTemperatureFrame::kTitle));
    auto second = Open();
    // The first window already has the plain title when this is asked for, so the second gets
    // ":2".
    second->SetFrameTitle(job.MakeUniqueFrameTitle(CTemperatureFrame::kTitle));
    EXPECT_EQ(first->windowTitle(), "Temperature Data");
    EXPECT_EQ(second->windowTitle(), "Temperature Data:2");
    EXPECT_TRUE(job.HasView(first->GetView()));

    first->close();
    // Closing takes the view off the job's list, while the frame object itself lives on in its
    // pointer, so GetView can still be called.
    EXPECT_FALSE(job.HasView(first->GetView()));
    EXPECT_EQ(job.GetViews(), (QList<tw::docview::View*>{&jobView, second->GetView()}));
    // The view is a local and the job outlives the test body, so it is taken off the list by hand.
    job.RemoveView(&jobView);
}

TEST_F(TemperatureWindowTest, PrintsTheChartToPdf)
{
    AddLogger("3", 1, 20.0f);
    AddLogger("7", 1, 15.0f);
    auto frame = Open();
    tw::test::TempFolder folder;
    const QString path = folder.filePath("temperature.pdf");
    ASSERT_TRUE(tw::print::printToPdf(*frame->GetView(), path, QPageLayout::Landscape));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // One page, with the chart's drawing on it.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 1);
    // A rough sign that the page holds a drawing and is not blank.
    EXPECT_GT(pdf.size(), 2000);
}
