/*
 * Tests the chart model without a window, from attaching series through ranges and layout to the
 * painted axes. The usual path is Prepare, which gives the chart a text-measuring canvas and a
 * client size, then Attach, then Layout, and finally PaintAxes, which records the drawing for
 * inspection. Layout must come before painting, since painting uses the bands, ticks and scales it
 * leaves in the chart. Measuring and recording share a fixed character cell of 8 by 16 pixels, so
 * expected positions can be worked out exactly. A series is held by shared pointer, so a test can
 * go on editing its data after attaching it, but must then repeat the step that uses the data.
 */
#include "charts/ChartModel.h"
#include "charts/ChartPalette.h"
#include "charts/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using Kind = CRecordingCanvas::Kind;

namespace {

// 5 March 2009, 10:00:00 UTC
constexpr qint64 kTenOClock = 1236211200 + 10 * 3600;

// A chart that counts what it asks of its window.
class CountingChart : public CChartModel
{
public:
    using CChartModel::CChartModel;
    // The overrides stand in for the window: they count or store requests and paint nothing, so a
    // test can tell whether a setter asked for a repaint.
    void EraseCursor() override { ++erases; }
    int redraws = 0;
    int erases = 0;
    std::vector<ChartRect> repaintedAreas;

protected:
    void RequestRedraw(int /*scope*/) override { ++redraws; }
    // Areas are kept apart from full redraws, so a test can see that a change asked for a partial
    // repaint.
    void RepaintArea(const ChartRect& area) override { repaintedAreas.push_back(area); }
};

// The values all equal yMin, and yMax is simply written into the data. Range tests therefore
// depend on the stated limits, not on a scan of the values.
std::shared_ptr<CChartSeries> MakeSeries(int kind, float yMin, float yMax, int count = 10)
{
    auto series = std::make_shared<CChartSeries>(kind, "Title");
    ChartSeriesData& data = series->Data();
    data.count = count;
    data.values.assign(static_cast<size_t>(count), yMin);
    data.yMin = yMin;
    data.yMax = yMax;
    data.name = "Series";
    return series;
}

// Every chart here measures text in a fixed 8x16 cell, so layouts are exact.
class ChartModelTest : public ::testing::Test
{
protected:
    // The font scaling reference is shared by all charts and is taken from the first one created.
    // Without this reset a size left by an earlier test would scale the fonts here and shift the
    // expected pixels.
    void SetUp() override { CChartModel::SetFontScalingReference(QSize()); }

    void Prepare(CChartModel& chart, QSize client = QSize(800, 400))
    {
        // The measuring canvas is set first so that it is in place when OnCreated hands over the
        // client size. The chart gets a plain pointer to a fixture member, which outlives the
        // charts declared in the test bodies.
        chart.SetMeasuringCanvas(&m_metrics);
        chart.OnCreated(client);
    }

    int Attach(CChartModel& chart, std::shared_ptr<CChartSeries> series)
    {
        int slot = -1;
        chart.AddSeries(std::move(series), slot);
        // AddSeries only places the series when a slot is free; the rebuild is the caller's job
        // and readies its data and scale for layout. Tests of the return codes of AddSeries call
        // it directly instead.
        chart.RebuildSeries(slot, true, false);
        return slot;
    }

    // A series over seconds from 0 to yMax, in the given units; its slot.
    int AttachInUnits(CChartModel& chart, float yMax, const char* units)
    {
        auto series = MakeSeries(XKindSeconds, 0.0f, yMax);
        // Set before attaching, so the units are already there when the series is rebuilt.
        series->Data().units = units;
        return Attach(chart, std::move(series));
    }

    // Draws the axes into a recording of the chart's client size.
    std::unique_ptr<CRecordingCanvas> PaintAxes(CChartModel& chart)
    {
        // The recording has the client's size and the cell size of m_metrics. With another cell,
        // text would be drawn at positions that do not match the measured layout.
        auto canvas = std::make_unique<CRecordingCanvas>(QSize(chart.GetClientRect().Width(),
                                                               chart.GetClientRect().Height()),
                                                         QSize(8, 16));
        chart.BeginDraw(*canvas);
        chart.PaintAxes();
        chart.EndDraw();
        return canvas;
    }

    // Used for measuring text, so its own size of one pixel does not matter.
    CRecordingCanvas m_metrics{QSize(1, 1), QSize(8, 16)};
};

}

TEST_F(ChartModelTest, NewChartShowsTheStandInTimeSpan)
{
    CChartModel chart;
    EXPECT_EQ(chart.GetSeriesCapacity(), 8);
    EXPECT_EQ(chart.GetShownCount(), 8);
    EXPECT_EQ(chart.GetCurrentSeriesIndex(), -1);
    // With no series there is no real range, so the chart starts with a span of 800000000 to
    // 900000000. Later tests recognise an untouched range by these numbers.
    EXPECT_EQ(chart.GetFullXMin(), 800000000);
    EXPECT_EQ(chart.GetShownXMax(), 900000000);
    EXPECT_EQ(chart.GetMenuTexts().size(), 21);
    EXPECT_EQ(chart.GetMenuTexts().front(), "<Zoom>");
    EXPECT_EQ(chart.GetMenuTexts().back(), "<Delete Text>");
    const std::vector<int> colours = chart.GetAppearance().seriesColour;
    EXPECT_EQ(colours, (std::vector<int>{3, 5, 1, 6, 8, 4, 9, 12}));
    EXPECT_EQ(chart.GetAxisFont().font.pixelSize(), 14);
    EXPECT_EQ(chart.GetAxisFont90().escapement, 900);

    ChartOptions values;
    values.xMode = XKindValues;
    values.snapToSamples = true;
    values.graphType = 10;
    const CChartModel valueChart(values);
    // An axis of plain values overrides the request for sample snapping made in the options.
    EXPECT_FALSE(valueChart.GetSnapToSamples());
    EXPECT_TRUE(valueChart.Is3D());
}

TEST_F(ChartModelTest, NinthSeriesGrowsTheSlotsByEight)
{
    CountingChart chart;
    Prepare(chart);
    int slot = -1;
    for (int index = 0; index < 7; ++index)
        EXPECT_EQ(chart.AddSeries(MakeSeries(XKindSeconds, 0, 1), slot), 0);
    // Free slots: nothing recalculated, the caller rebuilds the series.
    EXPECT_EQ(chart.GetShownXMax(), 900000000);
    // The eighth series takes the last free slot and is reported with 1 instead of 0. This time
    // the ranges are recalculated as well, which shows as a shown maximum one lower than before.
    EXPECT_EQ(chart.AddSeries(MakeSeries(XKindSeconds, 0, 1), slot), 1);
    EXPECT_EQ(slot, 7);
    EXPECT_EQ(chart.GetShownXMax(), 899999999);

    // With the slots full, the capacity grows from 8 to 16 and the new series lands in slot 8. The
    // default colours repeat over the new slots: slot 8 takes the colour of slot 0 (3) and slot 10
    // that of slot 2 (1).
    EXPECT_EQ(chart.AddSeries(MakeSeries(XKindSeconds, 0, 1), slot), 0);
    EXPECT_EQ(slot, 8);
    EXPECT_EQ(chart.GetSeriesCapacity(), 16);
    EXPECT_EQ(chart.GetShownCount(), 16);
    EXPECT_EQ(chart.GetAppearance().seriesColour[8], 3);
    EXPECT_EQ(chart.GetAppearance().seriesColour[10], 1);
    EXPECT_EQ(chart.GetCurrentSeriesIndex(), 8);
    // A null series is refused with its own code, 2.
    EXPECT_EQ(chart.AddSeries(nullptr, slot), 2);
}

TEST_F(ChartModelTest, DisplayOrderFollowsSelection)
{
    CountingChart chart;
    Prepare(chart);
    const int first = Attach(chart, MakeSeries(XKindIndex, 0, 1));
    const int second = Attach(chart, MakeSeries(XKindIndex, 0, 1));
    const int third = Attach(chart, MakeSeries(XKindIndex, 0, 1));
    // A newly attached series becomes the current one and goes to the front, so the order is the
    // reverse of attaching.
    EXPECT_EQ(chart.GetDisplayOrder()[0], third);
    EXPECT_EQ(chart.GetDisplayOrder()[1], second);
    EXPECT_EQ(chart.GetDisplayOrder()[2], first);
    EXPECT_EQ(chart.GetLastShownSeries(), first);

    const int redraws = chart.redraws;
    // Selecting moves one series to the front and keeps the others in their relative order: third,
    // second, first becomes first, third, second.
    EXPECT_EQ(chart.SelectSeries(first), first);
    EXPECT_GT(chart.redraws, redraws);
    EXPECT_EQ((std::vector<int>(chart.GetDisplayOrder().begin(), chart.GetDisplayOrder().begin() + 3)),
              (std::vector<int>{first, third, second}));
    EXPECT_EQ(chart.SelectSeries(6), first); // an empty slot changes nothing

    // Menu ids are the first id plus the slot number. An id that leads past the slots, like 99
    // here, leaves the selection alone.
    chart.OnGraphSelect(CChartModel::kGraphSelectFirstId + second);
    EXPECT_EQ(chart.GetCurrentSeriesIndex(), second);
    chart.OnGraphSelect(CChartModel::kGraphSelectFirstId + 99);
    EXPECT_EQ(chart.GetCurrentSeriesIndex(), second);

    // Before the removal the order is second, first, third, so first moves up to be current. The
    // return value is the slot that was freed. Slots do not close up: the freed one stays empty
    // and the other series keep their numbers.
    EXPECT_EQ(chart.RemoveCurrentSeries(), second);
    EXPECT_EQ(chart.GetCurrentSeriesIndex(), first);
    EXPECT_EQ(chart.GetSeries(second), nullptr);
    EXPECT_EQ(chart.GetScale(second), nullptr);
}

TEST_F(ChartModelTest, RemovingTheOnlySeriesLeavesAnEmptyChart)
{
    CountingChart chart;
    Prepare(chart);
    Attach(chart, MakeSeries(XKindIndex, 0, 1));
    const int redraws = chart.redraws;
    // The result is the removed slot, 0, so a caller has to test for a negative number, not for
    // zero, to learn that there was nothing to remove.
    EXPECT_EQ(chart.RemoveCurrentSeries(), 0);
    EXPECT_EQ(chart.GetCurrentSeriesIndex(), -1);
    EXPECT_EQ(chart.GetSeries(), nullptr);
    EXPECT_GT(chart.redraws, redraws);
    EXPECT_LT(chart.RemoveCurrentSeries(), 0);
}

TEST_F(ChartModelTest, SettersThatRepaintOnlyWhenSomethingChanged)
{
    CountingChart chart;
    Prepare(chart);
    int redraws = chart.redraws;
    // 0 is the graph type a new chart already has, so nothing is repainted.
    chart.SetGraphType(0);
    EXPECT_EQ(chart.redraws, redraws);
    chart.SetGraphType(9);
    EXPECT_EQ(chart.redraws, redraws + 1);
    EXPECT_TRUE(chart.Is3D());

    redraws = chart.redraws;
    chart.EnableDrawing(true);
    EXPECT_EQ(chart.redraws, redraws);
    // Switching drawing off asks for no repaint; switching it on again asks for exactly one, to
    // catch up with what was missed.
    chart.EnableDrawing(false);
    EXPECT_EQ(chart.redraws, redraws);
    chart.EnableDrawing(true);
    EXPECT_EQ(chart.redraws, redraws + 1);

    // The shown count is held between 1 and the slot capacity, here 8.
    chart.SetShownCount(0);
    EXPECT_EQ(chart.GetShownCount(), 1);
    chart.SetShownCount(100);
    EXPECT_EQ(chart.GetShownCount(), 8);

    // The result matches the setting before the call: the labels are on by default, so switching
    // them off returns true and switching them on again returns false.
    EXPECT_TRUE(chart.SetSecondAxisLabels(false));
    EXPECT_FALSE(chart.SetSecondAxisLabels(true));

    chart.SetSeriesColour(20, 2); // beyond the capacity: ignored
    chart.SetSeriesColour(2, 13);
    EXPECT_EQ(chart.GetAppearance().seriesColour[2], 13);
}

TEST_F(ChartModelTest, CurrentAndSecondSeriesOverridesApplyByDisplayPosition)
{
    CChartModel chart;
    Prepare(chart);
    const int back = Attach(chart, MakeSeries(XKindIndex, 0, 1));
    const int second = Attach(chart, MakeSeries(XKindIndex, 0, 1));
    // Attached last, this one stands at the front of the display order, with second behind it and
    // back third. The overrides go by these positions, not by slot.
    const int current = Attach(chart, MakeSeries(XKindIndex, 0, 1));
    chart.SetSeriesLineStyle(back, PenDash);
    chart.SetCurrentSeriesOverride(true);
    chart.SetCurrentSeriesStyle(PenDot);
    chart.SetCurrentSeriesWidth(3);
    EXPECT_EQ(chart.EffectiveLineStyle(current), PenDot);
    EXPECT_EQ(chart.EffectiveLineWidth(current), 3);
    // The second position keeps its own solid line until its own override is switched on.
    EXPECT_EQ(chart.EffectiveLineStyle(second), PenSolid);
    chart.SetSecondSeriesOverride(true);
    chart.SetSecondSeriesStyle(PenDashDot);
    EXPECT_EQ(chart.EffectiveLineStyle(second), PenDashDot);
    // The third position is touched by neither override and keeps the style and width set for the
    // series itself.
    EXPECT_EQ(chart.EffectiveLineStyle(back), PenDash);
    EXPECT_EQ(chart.EffectiveLineWidth(back), 1);
}

TEST_F(ChartModelTest, LegendTextLeavesOutTheNameOfAHiddenSeries)
{
    CChartModel chart;
    const int slot = Attach(chart, MakeSeries(XKindIndex, 0, 1));
    EXPECT_EQ(chart.GetLegendText(slot), "    Series");
    chart.GetScale(slot)->hidden = true;
    // The four leading blanks stay, so a hidden series still has a legend text that is not empty.
    EXPECT_EQ(chart.GetLegendText(slot), "    ");
}

TEST_F(ChartModelTest, TextNotesAnchorOnTheSampleGridInOrder)
{
    CountingChart chart;
    Prepare(chart);
    auto series = MakeSeries(XKindSeconds, 0, 1);
    // Ten samples from 1000 in steps of 10 cover 1000 up to, but not including, 1100.
    series->Data().firstX = 1000;
    series->Data().xStep = 10;
    Attach(chart, series);
    chart.RecalcRanges();
    // An x between samples goes back to the sample before it: 1055 anchors at 1050 and 1029 at
    // 1020. Notes are added out of order on purpose.
    EXPECT_TRUE(chart.AddTextNote("b", 1055, 0.5f, -1));
    EXPECT_TRUE(chart.AddTextNote("a", 1029, 0.5f, 4));
    EXPECT_TRUE(chart.AddTextNote("c", 1050, 0.7f, -1));
    // 1100 is the end of the range and no longer a sample; 999 lies before the first one. Both are
    // refused.
    EXPECT_FALSE(chart.AddTextNote("end", 1100, 0.5f, -1));
    EXPECT_FALSE(chart.AddTextNote("before", 999, 0.5f, -1));
    EXPECT_FALSE(chart.repaintedAreas.empty());

    auto& notes = series->Data().notes;
    ASSERT_EQ(notes.size(), 3u);
    // Notes are sorted by anchor. "b" and "c" share 1050, and the one added later follows.
    auto note = notes.begin();
    EXPECT_EQ(note->text, "a");
    EXPECT_EQ(note->anchorX, 1020);
    EXPECT_EQ(note->labelX, 1020);
    EXPECT_EQ(note->colour, 4);
    EXPECT_TRUE(note->alwaysShown);
    EXPECT_EQ((++note)->text, "b");
    EXPECT_EQ((++note)->text, "c");
    EXPECT_EQ(note->anchorX, 1050);

    // The chart holds a pointer to this element of the list, so the note must not be moved or
    // erased by other means while it is grabbed. DeleteTextNote erases it and forgets the pointer,
    // which is why the second call is harmless.
    chart.SetGrabbedNote(&notes.front());
    const int redraws = chart.redraws;
    chart.DeleteTextNote();
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes.front().text, "b");
    EXPECT_EQ(chart.redraws, redraws + 1);
    chart.DeleteTextNote(); // nothing grabbed any more
    EXPECT_EQ(notes.size(), 2u);

    // A series without a sample step takes no notes rather than dividing by zero.
    series->Data().xStep = 0;
    EXPECT_FALSE(chart.AddTextNote("x", 1000, 0.0f, -1));
}

TEST_F(ChartModelTest, RangesArePaddedAndShareTheirScaleGroup)
{
    struct Row
    {
        const char* name;
        float yMin;
        float yMax;
        bool includeZero;
        float fullMin;
        float fullMax;
    };
    // The padding is a tenth of the span before zero is brought in. For 3..3 that is 0.2 on the
    // opened range 2..4, so with zero included the result is 0..4.2 and not 0..4.4. For 0.5..10.5
    // the padding is 1, and the minimum of -0.5 is held at 0 because the data is not negative.
    const Row rows[] = {
        {"flat values open to 2..4, then a tenth each way", 3.0f, 3.0f, false, 1.8f, 4.2f},
        {"include zero takes a positive minimum to zero", 3.0f, 3.0f, true, 0.0f, 4.2f},
        {"include zero takes a negative maximum to zero", -5.0f, -1.0f, true, -5.4f, 0.0f},
        {"a non-negative minimum stops at zero", 0.5f, 10.5f, false, 0.0f, 11.5f},
        {"a negative minimum is padded", -10.0f, 10.0f, false, -12.0f, 12.0f},
    };
    for (const Row& row : rows) {
        ChartOptions options;
        options.includeZero = row.includeZero;
        CChartModel chart(options);
        const int slot = Attach(chart, MakeSeries(XKindIndex, row.yMin, row.yMax));
        chart.RecalcRanges();
        EXPECT_FLOAT_EQ(chart.GetScale(slot)->fullYMin, row.fullMin) << row.name;
        EXPECT_FLOAT_EQ(chart.GetScale(slot)->fullYMax, row.fullMax) << row.name;
    }
}

TEST_F(ChartModelTest, ScaleGroupsAndReferenceLinesWidenRanges)
{
    CChartModel chart;
    auto low = MakeSeries(XKindIndex, 0.0f, 10.0f);
    auto high = MakeSeries(XKindIndex, 5.0f, 20.0f);
    const int lowSlot = Attach(chart, low);
    const int highSlot = Attach(chart, high);
    chart.RecalcRanges();
    // Both series start in the same scale group, so they share the union 0..20. The padding of 2
    // gives 22 at the top, while the bottom stays at 0.
    EXPECT_FLOAT_EQ(chart.GetScale(lowSlot)->fullYMax, 22.0f);
    EXPECT_FLOAT_EQ(chart.GetScale(lowSlot)->fullYMin, 0.0f);
    EXPECT_FLOAT_EQ(chart.GetScale(highSlot)->fullYMax, 22.0f);
    // The data blocks keep their own ranges.
    EXPECT_FLOAT_EQ(low->Data().yMax, 10.0f);

    // In a group of its own, 5..20 is padded by 1.5 to 3.5..21.5, and the other series returns to
    // 0..10 with 11 at the top.
    high->Data().scaleGroup = 1;
    chart.RecalcRanges();
    EXPECT_FLOAT_EQ(chart.GetScale(lowSlot)->fullYMax, 11.0f);
    EXPECT_FLOAT_EQ(chart.GetScale(highSlot)->fullYMin, 3.5f);
    EXPECT_FLOAT_EQ(chart.GetScale(highSlot)->fullYMax, 21.5f);

    // An enabled reference line counts as data: -10..10 padded by 2 starts at -12.
    low->Data().yLines[3].enabled = true;
    low->Data().yLines[3].value = -10.0f;
    chart.RecalcRanges();
    EXPECT_FLOAT_EQ(chart.GetScale(lowSlot)->fullYMin, -12.0f);

    // A scale set by hand keeps its range.
    ChartScale& manual = *chart.GetScale(highSlot);
    // With automatic off, RecalcRanges must leave the two limits alone, although the data would
    // give 3.5..21.5.
    manual.automatic = false;
    manual.fullYMin = 2.0f;
    manual.fullYMax = 8.0f;
    chart.RecalcRanges();
    EXPECT_FLOAT_EQ(manual.fullYMin, 2.0f);
    EXPECT_FLOAT_EQ(manual.fullYMax, 8.0f);
}

TEST_F(ChartModelTest, FullXRangeSpansTheShownSeries)
{
    CChartModel chart;
    auto first = MakeSeries(XKindSeconds, 0, 1, 10);
    first->Data().firstX = 1000;
    first->Data().xStep = 10;
    auto second = MakeSeries(XKindSeconds, 0, 1, 2);
    second->Data().firstX = 900;
    second->Data().xStep = 50;
    Attach(chart, first);
    Attach(chart, second);
    // Kept to show that the recalculation changes the shown maximum by one and does not replace it
    // with the new full range.
    const ChartX shownMax = chart.GetShownXMax();
    chart.RecalcRanges();
    // The second series starts first, at 900, and the range opens one of its steps earlier: 900 -
    // 50 = 850. The upper end is the first series' end, 1000 + 10 * 10 = 1100, with nothing added.
    EXPECT_EQ(chart.GetFullXMin(), 850);
    EXPECT_EQ(chart.GetFullXMax(), 1100);
    EXPECT_EQ(first->Data().xEnd, 1100);
    // One below, so that the zoom to the full range that follows repaints.
    EXPECT_EQ(chart.GetShownXMax(), shownMax - 1);
}

TEST_F(ChartModelTest, HundredthsAxisCountsFromTheEarliestStart)
{
    ChartOptions options;
    options.xMode = XKindHundredths;
    CChartModel chart(options);
    auto later = MakeSeries(XKindHundredths, 0, 1, 10);
    later->Data().startSeconds = kTenOClock + 2;
    later->Data().startHundredths = 50;
    auto earlier = MakeSeries(XKindHundredths, 0, 1, 10);
    earlier->Data().startSeconds = kTenOClock;
    // The later series is attached first, so the origin must come from comparing the start times
    // and not from the order of attaching.
    Attach(chart, later);
    Attach(chart, earlier);
    chart.RecalcRanges();
    EXPECT_EQ(chart.GetEarliestStartSeconds(), kTenOClock);
    // The later series starts 2.50 seconds after the earliest start, which is 250 hundredths;
    // RecalcRanges writes this offset into its data.
    EXPECT_EQ(later->Data().firstX, 250);
    EXPECT_EQ(earlier->Data().firstX, 0);
    EXPECT_EQ(chart.GetFullXMin(), -100);
    EXPECT_EQ(chart.GetFullXMax(), 1250);

    QString time;
    QString date;
    EXPECT_EQ(chart.FormatX(250, time, date), 4);
    EXPECT_EQ(time, "10:00:02.50");
    EXPECT_EQ(date, "05/03/09");
    // A position before the origin borrows from the seconds: 10:00:00 less 0.30 is 09:59:59.70.
    // Division that rounds towards zero would give a wrong time here.
    chart.FormatX(-30, time, date);
    EXPECT_EQ(time, "09:59:59.70");
}

TEST_F(ChartModelTest, CalendarSnapWidensTheTimeRangeToWholeSteps)
{
    ChartOptions options;
    options.calendarSnap = true;
    CChartModel chart(options);
    // 45 samples a minute apart run from 10:07:23 to 10:52:23. The snapped range covers the whole
    // hour from 10:00 to 11:00.
    auto series = MakeSeries(XKindSeconds, 0, 1, 45);
    series->Data().firstX = kTenOClock + 7 * 60 + 23;
    series->Data().xStep = 60;
    Attach(chart, series);
    chart.RecalcRanges();
    EXPECT_EQ(chart.GetFullXMin(), kTenOClock);
    EXPECT_EQ(chart.GetFullXMax(), kTenOClock + 3600);
}

TEST_F(ChartModelTest, RangesEndWhateverTheValues)
{
    CChartModel chart;
    auto series = MakeSeries(XKindIndex, 0, 1);
    const float infinity = std::numeric_limits<float>::infinity();
    // The rebuild inside Attach replaces NaN and infinity with 0 in the series' own values, so
    // later arithmetic meets finite numbers.
    series->Data().values = {1.0f, std::nanf(""), infinity};
    // Infinite limits are a separate hazard: infinity minus infinity is NaN, and comparisons with
    // NaN are false, so padding by a share of the span would come to nothing.
    series->Data().yMax = infinity;
    series->Data().yMin = infinity;
    const int slot = Attach(chart, series);
    EXPECT_EQ(series->Data().values, (std::vector<float>{1.0f, 0.0f, 0.0f}));
    chart.RecalcRanges();
    EXPECT_TRUE(std::isfinite(chart.GetScale(slot)->fullYMax));
    EXPECT_LT(chart.GetScale(slot)->fullYMin, chart.GetScale(slot)->fullYMax);

    // Even a scale that was given infinite ends by hand.
    ChartScale& scale = *chart.GetScale(slot);
    scale.automatic = false;
    scale.fullYMax = infinity;
    scale.fullYMin = infinity;
    chart.RecalcRanges();
    EXPECT_FLOAT_EQ(scale.fullYMin, -1.0f);
    EXPECT_FLOAT_EQ(scale.fullYMax, 1.0f);
}

TEST_F(ChartModelTest, LayoutCutsBandsAndPlotFromTheClient)
{
    struct Row
    {
        const char* name;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        void (*configure)(CChartModel&);
        ChartRect title;
        ChartRect xAxis;
        ChartRect yAxis;
        ChartRect plot;
        // An x coordinate, four pixels right of the title band's left edge: 4, 6 with the border
        // and 20 when shifted.
        int titlePosition;
    };
    // For "plain", the title band is one legend row of 16 + 1, the x band two text rows plus 2,
    // which is 34, and the y band eight characters plus 4, which is 68. The plot starts one pixel
    // after the y band and ends four characters, 32 pixels, before the right edge. The border
    // takes 2 pixels on each side, and each units title adds 16 to the y band. In 3-D the plot top
    // drops by 2.5 % of 343, cut to 8, from 18 to 26.
    const Row rows[] = {
        {"plain", [](CChartModel&) {}, {0, 0, 800, 17}, {0, 366, 800, 400}, {0, 18, 68, 365}, {69, 18, 768, 365}, 4},
        {"border", [](CChartModel& c) { c.SetBorder(true); },
         {2, 2, 798, 19}, {2, 364, 798, 398}, {2, 20, 70, 363}, {71, 20, 766, 363}, 6},
        {"bottom band", [](CChartModel& c) { c.SetBottomMargin(50); },
         {0, 0, 800, 17}, {0, 316, 800, 350}, {0, 18, 68, 315}, {69, 18, 768, 315}, 4},
        {"no legend", [](CChartModel& c) { c.SetLegend(false, false); },
         {0, 0, 800, 0}, {0, 366, 800, 400}, {0, 1, 68, 365}, {69, 1, 768, 365}, 4},
        {"no x labels", [](CChartModel& c) { c.SetShowXAxisLabels(false); },
         {0, 0, 800, 17}, {0, 399, 800, 400}, {0, 18, 68, 398}, {69, 18, 768, 398}, 4},
        {"units title with second-axis labels", [](CChartModel& c) { c.SetDisplayMode(true, false); },
         {0, 0, 800, 17}, {0, 366, 800, 400}, {0, 18, 100, 365}, {101, 18, 768, 365}, 4},
        {"units title alone", [](CChartModel& c) { c.SetDisplayMode(true, false); c.SetSecondAxisLabels(false); },
         {0, 0, 800, 17}, {0, 366, 800, 400}, {0, 18, 84, 365}, {85, 18, 768, 365}, 4},
        {"shifted", [](CChartModel& c) { c.SetDisplayMode(false, true); },
         {16, 0, 800, 17}, {0, 366, 800, 400}, {0, 18, 68, 365}, {69, 18, 784, 365}, 20},
        {"fixed label width", [](CChartModel& c) { c.SetYLabelWidth(false, 5); },
         {0, 0, 800, 17}, {0, 366, 800, 400}, {0, 18, 68, 365}, {69, 18, 768, 365}, 4},
        {"compact", [](CChartModel& c) { c.SetCompact(true); },
         {0, 0, 800, 0}, {0, 399, 800, 400}, {0, 1, 28, 398}, {0, 1, 800, 398}, 4},
        // 3-D: a deeper x band, a wider y band, and the front face loses
        // 2.5 % of the plot per series.
        {"3-D line", [](CChartModel& c) { c.SetGraphType(9); },
         {0, 0, 800, 17}, {0, 362, 800, 400}, {0, 18, 72, 361}, {73, 26, 767, 361}, 4},
    };
    for (const Row& row : rows) {
        // A fresh chart for each row keeps one row's settings out of the next.
        CChartModel chart;
        Prepare(chart);
        Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
        row.configure(chart);
        chart.Layout();
        EXPECT_EQ(chart.GetTitleBand(), row.title) << row.name;
        EXPECT_EQ(chart.GetXAxisBand(), row.xAxis) << row.name;
        EXPECT_EQ(chart.GetYAxisBand(), row.yAxis) << row.name;
        EXPECT_EQ(chart.GetPlotRect(), row.plot) << row.name;
        EXPECT_EQ(chart.GetTitlePosition(), row.titlePosition) << row.name;
    }
}

TEST_F(ChartModelTest, MarginBandsAreCutBottomTopLeftRight)
{
    class MarginChart : public CChartModel
    {
    public:
        // The margins are protected members, so a derived class can set the four of them directly,
        // before the first layout.
        MarginChart()
        {
            m_bottomMargin = 10;
            m_topMargin = 20;
            m_leftMargin = 30;
            m_rightMargin = 40;
        }
    };
    MarginChart chart;
    Prepare(chart);
    Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    chart.Layout();
    // Bottom and top are cut first and span the full width. Left and right get what remains
    // between y = 20 and 390, and the title and axis bands come out of the rest, 30 to 760 across.
    // Cutting in another order would give the corners to other bands.
    EXPECT_EQ(chart.GetBottomBand(), (ChartRect{0, 390, 800, 400}));
    EXPECT_EQ(chart.GetTopBand(), (ChartRect{0, 0, 800, 20}));
    EXPECT_EQ(chart.GetLeftBand(), (ChartRect{0, 20, 30, 390}));
    EXPECT_EQ(chart.GetRightBand(), (ChartRect{760, 20, 800, 390}));
    EXPECT_EQ(chart.GetTitleBand(), (ChartRect{30, 20, 760, 37}));
    EXPECT_EQ(chart.GetXAxisBand(), (ChartRect{30, 356, 760, 390}));
}

TEST_F(ChartModelTest, LayoutOfMarginBandsAndTheThreeDDepth)
{
    CChartModel chart;
    Prepare(chart);
    Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    chart.SetBottomMargin(40);
    chart.SetGraphType(5);
    chart.Layout();
    EXPECT_EQ(chart.GetBottomBand(), (ChartRect{0, 360, 800, 400}));
    // Two legend rows now, and a depth step for each of the two series.
    EXPECT_EQ(chart.GetTitleBand().Height(), 34);
    // The plot before the depth is taken off. Each of the two series adds 2.5 % of its width and
    // height, 5 % together; the depths stay fractional, whereas the edge of the front plot is cut
    // to whole pixels.
    const ChartRect full = chart.GetFullPlotRect();
    EXPECT_DOUBLE_EQ(chart.GetHorizontalDepth(), full.Width() * 0.05);
    EXPECT_DOUBLE_EQ(chart.GetVerticalDepth(), full.Height() * 0.05);
    EXPECT_EQ(chart.GetPlotRect().right, full.right - static_cast<int>(full.Width() * 0.05));
    EXPECT_EQ(chart.GetShownWithValues(), 2);
}

TEST_F(ChartModelTest, YTicksAndLabelFormatsOfTheCurrentAndSecondSeries)
{
    CChartModel chart;
    Prepare(chart);
    chart.SetShownCount(2);
    const int second = Attach(chart, MakeSeries(XKindSeconds, 0.0f, 10.0f));
    const int current = Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    chart.Layout();
    // (330 - 64) / 32 = 8 ticks wanted over 0..1: quarters.
    EXPECT_DOUBLE_EQ(chart.GetScale(current)->yTickStep, 0.25);
    EXPECT_EQ(chart.GetSeriesData(current)->axisLabelFormat, "%.2f");
    EXPECT_EQ(chart.GetSeriesData(second)->axisLabelFormat, "%.2f");
    // The second series' ticks line up with the current one's.
    EXPECT_DOUBLE_EQ(chart.GetScale(second)->yTickStep, 2.5);
    EXPECT_DOUBLE_EQ(chart.GetScale(second)->firstYTick, 0.0);
    EXPECT_EQ(chart.GetYLabelChars(), 8);
    // Two legend rows above a plot from 35 to 365.
    EXPECT_FLOAT_EQ(chart.GetScale(current)->pixelsPerY, 330.0f);
    EXPECT_EQ(chart.GetScale(current)->yPixelOrigin, 365);

    // Scrolling keeps the step and moves only the first tick.
    chart.GetScale(current)->shownYMin = 0.1f;
    chart.GetScale(current)->shownYMax = 1.1f;
    chart.SetRedrawScope(CChartModel::RedrawVerticalScroll);
    chart.Layout();
    EXPECT_DOUBLE_EQ(chart.GetScale(current)->yTickStep, 0.25);
    EXPECT_DOUBLE_EQ(chart.GetScale(current)->firstYTick, 0.25);

    // Alone, a series keeps the decimals of a current one.
    chart.SetRedrawScope(CChartModel::RedrawAll);
    chart.RemoveCurrentSeries();
    chart.Layout();
    EXPECT_EQ(chart.GetSeriesData(second)->axisLabelFormat, "%.1f");
}

TEST_F(ChartModelTest, TimeTicksOfATwoHourView)
{
    CChartModel chart;
    // Plot 800 pixels wide: ten labels of ten characters fit.
    Prepare(chart, QSize(901, 400));
    Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    chart.SetShownXRange(kTenOClock, kTenOClock + 7200);
    chart.Layout();
    // Asserted first, as the pixel positions further down rest on this width.
    ASSERT_EQ(chart.GetPlotRect().Width(), 800);
    // Ten labels over 7200 seconds would stand 720 apart; the step taken is a quarter of an hour,
    // 900, which gives eight intervals of 100 pixels.
    EXPECT_EQ(chart.GetXTickStep(), 900);
    EXPECT_DOUBLE_EQ(chart.GetPixelsPerXTick(), 100.0);

    const auto canvas = PaintAxes(chart);
    const auto* first = canvas->FindText("10:00:00");
    ASSERT_NE(first, nullptr);
    // Centred on the tick, two pixels below the axis line.
    EXPECT_EQ(first->points[0], QPoint(69 - 32, 368));
    const auto* quarter = canvas->FindText("10:15:00");
    ASSERT_NE(quarter, nullptr);
    EXPECT_EQ(quarter->points[0].x(), 169 - 32);
    // The tick at the very end of the range still gets its label; the next one would lie outside.
    EXPECT_NE(canvas->FindText("12:00:00"), nullptr);
    EXPECT_EQ(canvas->FindText("12:15:00"), nullptr);
    const auto* date = canvas->FindText("05/03/09");
    ASSERT_NE(date, nullptr);
    // One text row of 16 below the time at 368.
    EXPECT_EQ(date->points[0].y(), 384);
    EXPECT_NE(canvas->FindText("Title"), nullptr);
    // Whole and half ticks in one polyline along the axis.
    const auto polylines = canvas->CallsOf(Kind::Polyline);
    ASSERT_FALSE(polylines.empty());
    // Nine whole ticks and eight half ticks between them, with three points for each tick.
    EXPECT_EQ(polylines.front().points.size(), (9u + 8u) * 3u);
}

TEST_F(ChartModelTest, YAxisLabelsStandOnTheirTicks)
{
    CChartModel chart;
    Prepare(chart);
    chart.SetShownCount(2);
    const int second = Attach(chart, MakeSeries(XKindSeconds, 0.0f, 10.0f));
    Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    chart.Layout();
    const auto canvas = PaintAxes(chart);
    const auto* half = canvas->FindText("0.50");
    ASSERT_NE(half, nullptr);
    // Right-aligned half a character left of the plot, its bottom on the tick.
    EXPECT_EQ(half->points[0], QPoint(69 - 4 - 32, 200 - 16));
    // The current series' labels are in palette colour 0, not in the series colour, unlike those
    // of the second series.
    EXPECT_EQ(half->state.textColour, PaletteIndexToRgb(0));
    // The top label would reach above the plot and is left out.
    EXPECT_EQ(canvas->FindText("1.00"), nullptr);
    // The second series' label just below, in its colour.
    const auto* secondLabel = canvas->FindText("5.00");
    ASSERT_NE(secondLabel, nullptr);
    EXPECT_EQ(secondLabel->points[0].y(), 200);
    EXPECT_EQ(secondLabel->state.textColour, PaletteIndexToRgb(chart.GetAppearance().seriesColour[second]));
}

// Every label the axes draw lies whole inside the client area and clear of
// every other: a y label longer than the characters kept for it widens its
// band, the x labels' second row (dates, the series title) ends at the
// client's bottom, and in a small chart a label or units title with no room
// of its own is left out rather than cut or run into its neighbour.
TEST_F(ChartModelTest, AxisLabelsAreDrawnWhole)
{
    struct Row
    {
        const char* name;
        void (*configure)(CChartModel&);
    };
    const Row rows[] = {
        // Three characters kept, four in "0.25".
        {"fixed width", [](CChartModel& c) { c.SetYLabelWidth(false, 0); }},
        {"fixed width, units title", [](CChartModel& c) { c.SetYLabelWidth(false, 0); c.SetDisplayMode(true, false); }},
        {"second axis labels", [](CChartModel& c) { c.SetDisplayMode(true, false); c.SetSecondAxisLabels(true); }},
        {"automatic width, 3-D", [](CChartModel& c) { c.SetGraphType(9); }},
    };
    const QSize defaultSize(800, 400);
    // The two small sizes force labels to compete for room; the last one has room for the full set
    // checked at the end.
    for (const QSize size : {QSize(160, 200), QSize(200, 240), defaultSize}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << size.width() << "x" << size.height());
            CChartModel chart;
            Prepare(chart, size);
            chart.SetShownCount(2);
            AttachInUnits(chart, 10.0f, "Pressure");
            AttachInUnits(chart, 1.0f, "Amplitude");
            row.configure(chart);
            chart.SetShownXRange(kTenOClock, kTenOClock + 7200);
            chart.Layout();
            const auto canvas = PaintAxes(chart);
            const ChartRect client = chart.GetClientRect();
            // Collects what has been placed so far. Comparing a new label with this list tests
            // each pair of labels once.
            std::vector<std::pair<QString, ChartRect>> drawn;
            for (const auto& call : canvas->CallsOf(Kind::Text)) {
                const QPoint corner = call.points[0];
                // Measured in the font recorded with the call, since labels and turned titles use
                // different ones.
                const QSize text = canvas->MeasureText(call.state.font, call.text);
                // Upward text runs from its corner towards the top.
                const ChartRect place =
                    call.state.font.escapement == 900
                        ? ChartRect{corner.x(), corner.y() - text.width(), corner.x() + text.height(), corner.y()}
                        : ChartRect{corner.x(), corner.y(), corner.x() + text.width(), corner.y() + text.height()};
                EXPECT_TRUE(client.Contains(place)) << call.text.toStdString();
                for (const auto& [other, otherPlace] : drawn)
                    EXPECT_FALSE(place.Intersects(otherPlace))
                        << call.text.toStdString() << " runs into " << other.toStdString();
                drawn.emplace_back(call.text, place);
            }
            // Without this, a chart that left out its labels would pass the checks for overlap and
            // clipping.
            EXPECT_NE(canvas->FindText("10:00:00"), nullptr);
            if (size == defaultSize) {
                // The ticks are 0.25 apart for the current series and 2.5 for the second, so these
                // are labels from both of them, plus the title and the last time.
                for (const char* label : {"0.25", "0.75", "2.50", "7.50", "Title", "12:00:00"})
                    EXPECT_NE(canvas->FindText(label), nullptr) << label;
            }
        }
    }
}

TEST_F(ChartModelTest, UnitsTitlesRunUpwardsBesideTheLabels)
{
    CChartModel chart;
    Prepare(chart);
    chart.SetShownCount(2);
    AttachInUnits(chart, 10.0f, "mV");
    const int currentSlot = AttachInUnits(chart, 1.0f, "dB");
    chart.SetDisplayMode(true, false);
    chart.Layout();
    const auto canvas = PaintAxes(chart);
    const auto* title = canvas->FindText("dB");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->state.font.escapement, 900);
    // The plot's middle is 35 + 165 = 200. The two characters are 16 long and run upwards from
    // their corner, so starting 8 lower centres them.
    EXPECT_EQ(title->points[0], QPoint(4, 35 + 330 / 2 + 8));
    EXPECT_EQ(title->state.textColour, PaletteIndexToRgb(chart.GetAppearance().seriesColour[currentSlot]));
    const auto* secondTitle = canvas->FindText("mV");
    ASSERT_NE(secondTitle, nullptr);
    // The first title is 16 pixels across, from 4 to 20, so starting at 28 leaves a gap of 8.
    EXPECT_EQ(secondTitle->points[0].x(), 4 + 24);
}

TEST_F(ChartModelTest, LegendRowsShowColourNumberAndName)
{
    CChartModel chart;
    Prepare(chart);
    Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    const int current = Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    chart.Layout();
    const auto canvas = PaintAxes(chart);
    // The legend number is the slot plus one, and the current series comes first, so the top row
    // reads 2 and the next one 1.
    const auto* number = canvas->FindText("2");
    ASSERT_NE(number, nullptr);
    // 8 pixels of margin, a colour square of 10, then another 8.
    EXPECT_EQ(number->points[0], QPoint(8 + 10 + 8, 0));
    const auto* secondRow = canvas->FindText("1");
    ASSERT_NE(secondRow, nullptr);
    EXPECT_EQ(secondRow->points[0].y(), 17);
    const auto names = canvas->Texts();
    EXPECT_EQ(std::count(names.begin(), names.end(), QString("    Series")), 2);
    bool squareFound = false;
    for (const auto& call : canvas->CallsOf(Kind::FillRect))
        if (call.rect == ChartRect{8, 3, 18, 13} &&
            call.state.brush.colour == PaletteIndexToRgb(chart.GetAppearance().seriesColour[current]))
            squareFound = true;
    EXPECT_TRUE(squareFound);

    // A later pass that only scrolls keeps the title band.
    chart.SetRedrawScope(CChartModel::RedrawHorizontalScroll);
    // The scope set before painting decides which bands are redrawn.
    EXPECT_EQ(PaintAxes(chart)->FindText("2"), nullptr);
}

TEST_F(ChartModelTest, ValueAxisLabelsUseValuesOrTheLabelTable)
{
    ChartOptions options;
    options.xMode = XKindIndex;
    CChartModel chart(options);
    Prepare(chart, QSize(901, 400));
    auto series = MakeSeries(XKindIndex, 0.0f, 1.0f, 100);
    // The 100 samples are spread evenly over 0 to 7.3, so sample i stands for i * 0.073.
    series->Data().lastValue = 7.3f;
    Attach(chart, series);
    chart.SetShownXRange(0, 100);
    chart.Layout();
    EXPECT_DOUBLE_EQ(chart.GetValueTicks().step, 1.0);
    auto canvas = PaintAxes(chart);
    EXPECT_NE(canvas->FindText("0.000"), nullptr);
    const auto* seven = canvas->FindText("7.000");
    ASSERT_NE(seven, nullptr);
    // The value 7 lies 767 pixels into the plot, and half of the five characters is 20. The next
    // whole value, 8, is beyond 7.3 and gets no label.
    EXPECT_EQ(seven->points[0].x(), 69 + static_cast<int>(7.0 * 800 / 7.3) - 20);
    EXPECT_EQ(canvas->FindText("8.000"), nullptr);

    for (int index = 0; index < 100; ++index)
        series->Data().labelTable.emplace_back(QString("L%1").arg(index), QString("S%1").arg(index));
    // Painted again without a new layout: the ticks stay where they are and just the texts now
    // come from the table, in two rows.
    canvas = PaintAxes(chart);
    EXPECT_NE(canvas->FindText("L14"), nullptr); // 1.0 lies nearest sample 14 (1.022)
    EXPECT_NE(canvas->FindText("S14"), nullptr);
    EXPECT_EQ(canvas->FindText("1.000"), nullptr);

    QString text;
    QString second;
    // -1 tells that the text came from the label table. With the table cleared, the same function
    // computes the value: 10 * 0.073 = 0.730.
    EXPECT_EQ(chart.FormatX(3, text, second), -1);
    EXPECT_EQ(text, "L3");
    series->Data().labelTable.clear();
    chart.FormatX(10, text, second);
    EXPECT_EQ(text, "0.730");
    EXPECT_TRUE(second.isEmpty());
}

// A label is centred on its tick, so the one on the plot's right end passes
// the window's edge once it is wider than the margin right of the plot (four
// character widths): labels at the ends are pushed inwards and kept, the
// others stay centred on their ticks (those these long labels would run
// into left out).
TEST_F(ChartModelTest, AxisLabelsAtTheEndsStayInsideTheWindow)
{
    for (const int width : {640, 801, 1003}) {
        SCOPED_TRACE(width);
        ChartOptions options;
        options.xMode = XKindIndex;
        CChartModel chart(options);
        Prepare(chart, QSize(width, 400));
        auto series = MakeSeries(XKindIndex, 0.0f, 1.0f, 180);
        // A last value of 180 for 180 samples makes value and index equal, so each table entry
        // names its own value. The table has 181 entries, because the tick at 180 needs one too.
        series->Data().lastValue = 180.0f;
        for (int metre = 0; metre <= 180; ++metre)
            series->Data().labelTable.emplace_back(QString("%1.00 metres").arg(metre), QString());
        Attach(chart, series);
        chart.SetShownXRange(0, 180);
        chart.Layout();
        const auto canvas = PaintAxes(chart);
        const ChartRect band = chart.GetXAxisBand();
        for (const auto& call : canvas->CallsOf(CRecordingCanvas::Kind::Text)) {
            EXPECT_GE(call.points[0].x(), band.left) << call.text.toStdString();
            EXPECT_LE(call.points[0].x() + 8 * int(call.text.size()), band.right) << call.text.toStdString();
        }
        const auto* last = canvas->FindText("180.00 metres");
        ASSERT_NE(last, nullptr);
        // Thirteen characters are 104 pixels wide. Centred, 52 of them would lie right of the
        // tick, more than the margin of 32, so the label is pushed back until it ends at the
        // band's edge.
        EXPECT_EQ(last->points[0].x(), band.right - 8 * 13);
        EXPECT_NE(canvas->FindText("0.00 metres"), nullptr);
        const auto* middle = canvas->FindText("80.00 metres");
        ASSERT_NE(middle, nullptr);
        const ChartRect plot = chart.GetPlotRect();
        // Twelve characters, so half is 48; the tolerance of 2 allows for rounding of the tick's
        // position.
        EXPECT_NEAR(middle->points[0].x(), plot.left + 80.0 * plot.Width() / 180.0 - 8 * 12 / 2, 2);
    }
}

TEST_F(ChartModelTest, CompactChartsPaintNoAxes)
{
    CChartModel chart;
    Prepare(chart);
    Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    chart.SetCompact(true);
    chart.Layout();
    // A compact chart has a time range and a title like the others, so an empty text list shows
    // that the axes were skipped as a whole.
    EXPECT_TRUE(PaintAxes(chart)->Texts().empty());
}

TEST_F(ChartModelTest, ThreeDAxesDrawAFloorAndALeftWall)
{
    CChartModel chart;
    Prepare(chart);
    Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    chart.SetGraphType(10);
    chart.SetShownXRange(kTenOClock, kTenOClock + 7200);
    chart.Layout();
    const auto canvas = PaintAxes(chart);
    // The floor and the wall are recognised by their light grey brush, as the recording gives
    // polygons no other mark.
    int walls = 0;
    for (const auto& call : canvas->CallsOf(Kind::Polygon))
        if (call.state.brush.colour == qRgb(245, 245, 245))
            ++walls;
    EXPECT_EQ(walls, 2);
}

TEST_F(ChartModelTest, BorderIsASunkenEdge)
{
    CChartModel chart;
    Prepare(chart, QSize(100, 80));
    Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    chart.SetBorder(true);
    chart.Layout();
    const auto canvas = PaintAxes(chart);
    const auto colourOf = [&](ChartRect strip) {
        // Border strips are one pixel thick and are matched by their exact rectangle.
        for (const auto& call : canvas->CallsOf(Kind::FillRect))
            if (call.rect == strip)
                return call.state.brush.colour;
        // Fully transparent black differs from the opaque black expected below, so a missing strip
        // cannot pass for a black one.
        return qRgba(0, 0, 0, 0);
    };
    // The outer edge is dark at the top and white at the bottom; one pixel further in, the top is
    // black and the right side light grey.
    EXPECT_EQ(colourOf({0, 0, 100, 1}), qRgb(128, 128, 128));
    EXPECT_EQ(colourOf({1, 1, 99, 2}), qRgb(0, 0, 0));
    EXPECT_EQ(colourOf({0, 79, 100, 80}), qRgb(255, 255, 255));
    EXPECT_EQ(colourOf({98, 1, 99, 79}), qRgb(192, 192, 192));
}

TEST_F(ChartModelTest, DegenerateSizesAndRangesDivideByNothing)
{
    CChartModel chart;
    Prepare(chart, QSize(0, 0));
    const int slot = Attach(chart, MakeSeries(XKindSeconds, 0.0f, 1.0f));
    // An empty x range, a flat y range and a client without area each put a zero where a scale
    // would divide. Positions then fall back to the plot's left edge and the y scale to 0.
    chart.SetShownXRange(kTenOClock, kTenOClock);
    chart.GetScale(slot)->shownYMin = 2.0f;
    chart.GetScale(slot)->shownYMax = 2.0f;
    chart.Layout();
    EXPECT_EQ(chart.XToPixel(kTenOClock + 50), chart.GetPlotRect().left);
    EXPECT_FLOAT_EQ(chart.GetScale(slot)->pixelsPerY, 0.0f);
    const auto canvas = PaintAxes(chart);
    EXPECT_FALSE(canvas->Calls().empty());

    ChartOptions options;
    options.xMode = XKindIndex;
    CChartModel indexChart(options);
    Prepare(indexChart, QSize(0, 0));
    // No samples at all, so turning an index into a value has no count to divide by and gives 0.
    auto empty = MakeSeries(XKindIndex, 0.0f, 1.0f, 0);
    Attach(indexChart, empty);
    indexChart.SetShownXRange(0, 0);
    indexChart.Layout();
    EXPECT_DOUBLE_EQ(indexChart.IndexToValue(5), 0.0);
    // There is nothing to compare here; the call just has to return.
    PaintAxes(indexChart);
}

TEST_F(ChartModelTest, FontsScaleWithTheFirstChartsSize)
{
    CChartModel first;
    EXPECT_FALSE(first.IsCreated());
    Prepare(first, QSize(800, 400));
    EXPECT_TRUE(first.IsCreated());
    EXPECT_EQ(CChartModel::GetFontScalingReference(), QSize(800, 400));
    CChartModel second;
    Prepare(second, QSize(300, 300));
    // The reference is set by the first chart created and stays when another is created with a
    // different size.
    EXPECT_EQ(CChartModel::GetFontScalingReference(), QSize(800, 400));
    // Half the reference in both directions, so the 14 pixel font becomes 7.
    second.OnSize(QSize(400, 200));
    EXPECT_EQ(second.GetAxisFont().font.pixelSize(), 7);
    // Switching scaling off restores 14 at once, and the smaller size that follows no longer
    // changes the fonts.
    EXPECT_TRUE(second.SetFontScaling(false, true));
    EXPECT_EQ(second.GetAxisFont().font.pixelSize(), 14);
    second.OnSize(QSize(200, 100));
    EXPECT_EQ(second.GetLabelFont().font.pixelSize(), 14);
    // A collapsed window must be accepted as well.
    second.OnSize(QSize(0, 0));
}

TEST_F(ChartModelTest, TimeLabelsTakeNegativeTimesAsZero)
{
    CChartModel chart;
    QString time;
    QString date;
    EXPECT_EQ(chart.FormatX(kTenOClock + 61, time, date), 4);
    EXPECT_EQ(time, "10:01:01");
    EXPECT_EQ(date, "05/03/09");
    // Unlike the hundredths axis, which counts back from its origin, this axis treats a negative
    // time as 0, the start of 1970.
    chart.FormatX(-500, time, date);
    EXPECT_EQ(time, "00:00:00");
    EXPECT_EQ(date, "01/01/70");
    QString value;
    chart.FormatValue(value, 2.0);
    EXPECT_EQ(value, "2.000");
}
