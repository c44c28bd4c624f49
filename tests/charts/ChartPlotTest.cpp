/*
 * Drives a chart model without a window: each test builds a chart, paints it onto a canvas that
 * records calls instead of drawing, and checks those records or the scale, zoom and note state
 * left in the model. The usual path is Prepare, which fixes the plot width, then Attach, which
 * adds a series and zooms out in full, then Paint, which returns the recording. Because Attach
 * resets the zoom, zooms and shown ranges are set after it. Colours tie recorded calls back to a
 * series, through the slot that Attach returns.
 */
#include "charts/ChartModel.h"
#include "charts/ChartPalette.h"
#include "charts/RecordingCanvas.h"
#include "charts/SeriesPainter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Kind = CRecordingCanvas::Kind;

namespace {

// A chart that counts the redraws it asks of its window.
class PlotChart : public CChartModel
{
public:
    using CChartModel::CChartModel;
    bool IsPointShown(const ChartSeriesData& /*data*/, int /*slot*/, int sampleIndex) const override
    {
        return sampleIndex != hiddenSample;
    }
    // Index of the one sample to hide, the same for every series. Sample indexes start at 0, so -1
    // hides none.
    int hiddenSample = -1;
    // Running total over the chart's whole life, set-up included, so a test compares two readings
    // instead of expecting a fixed number.
    int redraws = 0;

protected:
    void RequestRedraw(int /*scope*/) override { ++redraws; }
};

// Builds `count` samples of a sine around `offset`. With 40 samples and 1 period, sample 10 is
// sin(pi/2), so its value is offset + 1. The product starts with a double, which keeps `i / count`
// from being an integer division.
std::shared_ptr<CChartSeries> MakeWave(int count, double periods = 3.0, float offset = 0.0f)
{
    auto series = std::make_shared<CChartSeries>(XKindIndex, "Wave");
    ChartSeriesData& data = series->Data();
    data.count = count;
    data.values.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        data.values[static_cast<size_t>(i)] =
            offset + static_cast<float>(std::sin(2.0 * M_PI * periods * i / count));
    // The range is stated, not scanned from the samples: a wave that misses its exact peak still
    // reports offset - 1 to offset + 1.
    data.yMin = offset - 1.0f;
    data.yMax = offset + 1.0f;
    data.name = "Wave";
    return series;
}

class ChartPlotTest : public ::testing::Test
{
protected:
    // The reference belongs to the class, not to one chart, so a value set elsewhere in the same
    // process would carry over into the next test and change its font sizes.
    void SetUp() override { CChartModel::SetFontScalingReference(QSize()); }

    // Prepares a chart whose plot is `plotWidth` pixels wide.
    void Prepare(CChartModel& chart, int plotWidth = 500)
    {
        // The chart is given the address of a fixture member, which outlives the chart because
        // charts are locals of the test body.
        chart.SetMeasuringCanvas(&m_metrics);
        chart.OnCreated(QSize(800, 400));
        // Everything beside the plot, measured at a window width of 800. If the plot came out 700
        // wide, `extra` would be 100 and a 500 pixel plot would need a 600 pixel window. This
        // holds as long as the margins do not change with the window width.
        const int extra = 800 - chart.GetPlotRect().Width();
        chart.OnSize(QSize(plotWidth + extra, 400));
    }

    // Returns the slot that AddSeries writes through its reference argument; tests use it to look
    // up the series colour. A test that wants to change the data later passes a copy of its
    // pointer and keeps its own, since both share one series.
    int Attach(CChartModel& chart, std::shared_ptr<CChartSeries> series)
    {
        int slot = -1;
        chart.AddSeries(std::move(series), slot);
        chart.RebuildSeries(slot, true, true);
        chart.ZoomFull();
        chart.Layout();
        return slot;
    }

    std::unique_ptr<CRecordingCanvas> Paint(CChartModel& chart)
    {
        const ChartRect client = chart.GetClientRect();
        // The 8 by 16 character cell matches `m_metrics`, so text takes the same room when it is
        // laid out and when it is painted. A different cell here would break the tests that
        // compare label widths.
        auto canvas = std::make_unique<CRecordingCanvas>(QSize(client.Width(), client.Height()), QSize(8, 16));
        chart.BeginDraw(*canvas);
        chart.Draw(client);
        chart.EndDraw();
        return canvas;
    }

    // The polylines drawn in a palette colour.
    static std::vector<CRecordingCanvas::Call> LinesIn(const CRecordingCanvas& canvas, int paletteIndex)
    {
        // Matching is by pen colour alone, so any other polyline in the same colour is picked up
        // too. The calls are copied, so the result stays valid after the canvas is gone.
        std::vector<CRecordingCanvas::Call> lines;
        for (const auto& call : canvas.CallsOf(Kind::Polyline))
            if (call.state.pen.colour == PaletteIndexToRgb(paletteIndex))
                lines.push_back(call);
        return lines;
    }

    CRecordingCanvas m_metrics{QSize(1, 1), QSize(8, 16)};
};

}

TEST_F(ChartPlotTest, ChartWithoutSeriesPaintsOnlyWhite)
{
    PlotChart chart;
    Prepare(chart);
    const auto canvas = Paint(chart);
    for (const auto& call : canvas->Calls()) {
        EXPECT_NE(call.kind, Kind::Polyline);
        EXPECT_NE(call.kind, Kind::Text);
        if (call.kind == Kind::FillRect) {
            EXPECT_EQ(call.state.brush.colour, qRgb(255, 255, 255));
        }
    }
    // A paint that recorded nothing would pass the loop above, so at least one fill is required.
    EXPECT_FALSE(canvas->CallsOf(Kind::FillRect).empty());
}

TEST_F(ChartPlotTest, HugeSeriesDrawsAFewPointsPerPixelColumnInBatches)
{
    PlotChart chart;
    Prepare(chart, 500);
    chart.SetPolylineBatch(true);
    const int slot = Attach(chart, MakeWave(100000));
    // The limits below are worked out for 500 pixels, so a plot of another width must stop the
    // test here.
    ASSERT_EQ(chart.GetPlotRect().Width(), 500);
    const auto canvas = Paint(chart);
    const auto lines = LinesIn(*canvas, chart.GetAppearance().seriesColour[static_cast<size_t>(slot)]);
    ASSERT_FALSE(lines.empty());
    size_t points = 0;
    for (const auto& line : lines) {
        // Batch mode caps a single polyline at 500 points; the total over all batches is checked
        // separately.
        EXPECT_LE(line.points.size(), 500u);
        points += line.points.size();
    }
    // Four points per column over 501 columns, the last 20 samples one each,
    // and the point each batch shares with the one before.
    EXPECT_LE(points, 4u * 501u + 20u + lines.size());
    // The lower limit, 1600 points, catches thinning that goes too far, such as one point per
    // column, while leaving room for columns that yield fewer than four.
    EXPECT_GE(points, 4u * 400u);
}

TEST_F(ChartPlotTest, DecimatedColumnsKeepFirstExtremesAndLast)
{
    const std::vector<QPoint> samples{{10, 50}, {10, 20}, {10, 80}, {10, 40}, {11, 60}, {12, 61}};
    // The 100 is the y of the zero line and the 2 is how many samples at the end are left alone.
    // In column 10 the larger y comes out first, 80 before 20, although the samples hold them the
    // other way round.
    const std::vector<QPoint> thin = CSeriesPainter::DecimateColumns(samples, false, 100, 2);
    // Column 10 becomes first, extremes and last; the last two samples stay as they are.
    EXPECT_EQ(thin, (std::vector<QPoint>{{10, 50}, {10, 80}, {10, 20}, {10, 40}, {11, 60}, {12, 61}}));
    // Filled charts widen both extremes to the one farther from the zero line.
    const std::vector<QPoint> filled = CSeriesPainter::DecimateColumns({{5, 30}, {5, 60}, {5, 40}}, true, 100, 0);
    // With the zero line at y 100, 30 lies 70 pixels away and 60 only 40, so both extremes become
    // 30. The first sample, 30, and the last, 40, keep their places.
    EXPECT_EQ(filled, (std::vector<QPoint>{{5, 30}, {5, 30}, {5, 30}, {5, 40}}));
}

TEST_F(ChartPlotTest, HiddenSampleSplitsTheLineButNotThePoints)
{
    PlotChart chart;
    Prepare(chart);
    const int slot = Attach(chart, MakeWave(50));
    const int colour = chart.GetAppearance().seriesColour[static_cast<size_t>(slot)];
    chart.hiddenSample = 20;
    // Samples 0 to 19 and 21 to 49 form one polyline each.
    EXPECT_EQ(LinesIn(*Paint(chart), colour).size(), 2u);

    chart.hiddenSample = -1;
    chart.SetGraphType(8);
    const auto canvas = Paint(chart);
    // No sample is hidden any more, so graph type 8 must give one symbol for each of the 50
    // samples. A symbol is recognised as a five-point polygon filled with the series colour.
    size_t diamonds = 0;
    for (const auto& call : canvas->CallsOf(Kind::Polygon))
        if (call.state.brush.colour == PaletteIndexToRgb(colour) && call.points.size() == 5)
            ++diamonds;
    EXPECT_EQ(diamonds, 50u);
}

TEST_F(ChartPlotTest, EveryGraphTypePaintsItsSeries)
{
    // The upper bound is written out, so a graph type above 10 is covered only once this loop is
    // extended. A fresh chart per type keeps state from one type out of the next.
    for (int type = 0; type <= 10; ++type) {
        SCOPED_TRACE(type);
        ChartOptions options;
        options.xMode = XKindIndex;
        options.graphType = type;
        options.showGrid = true;
        PlotChart chart(options);
        Prepare(chart);
        const int slot = Attach(chart, MakeWave(40));
        const QRgb colour = PaletteIndexToRgb(chart.GetAppearance().seriesColour[static_cast<size_t>(slot)]);
        const auto canvas = Paint(chart);
        // Some types draw lines and others closed shapes, so either kind counts as long as its pen
        // has the series colour.
        size_t inColour = 0;
        for (const auto& call : canvas->Calls())
            if ((call.kind == Kind::Polyline || call.kind == Kind::Polygon) && call.state.pen.colour == colour)
                ++inColour;
        EXPECT_GT(inColour, 0u);
    }
}

TEST_F(ChartPlotTest, ThreeDSeriesStepBackInDrawingOrder)
{
    ChartOptions options;
    options.xMode = XKindIndex;
    options.graphType = 9;
    PlotChart chart(options);
    Prepare(chart);
    std::vector<int> attached;
    for (int i = 0; i < 3; ++i)
        attached.push_back(Attach(chart, MakeWave(40, 1.0, 0.0f)));
    chart.Layout();
    const auto canvas = Paint(chart);
    // Same data in each series: the first point of each line shows its shift.
    std::vector<QPoint> starts;
    // `starts` follows the order of attaching: index 0 is the first series, index 2 the last.
    for (int slot : attached)
        starts.push_back(LinesIn(*canvas, chart.GetAppearance().seriesColour[static_cast<size_t>(slot)]).front().points.front());
    // The current series (attached last) stands in front, the last shown two steps back.
    const QPoint front = starts[2];
    // y grows downwards, so a step back goes right and up. If one step were (6, -6), the series
    // two steps back would have to sit at (12, -12).
    const QPoint oneBack = starts[1] - front;
    const QPoint twoBack = starts[0] - front;
    EXPECT_GT(oneBack.x(), 0);
    EXPECT_LT(oneBack.y(), 0);
    EXPECT_EQ(twoBack, 2 * oneBack);
}

TEST_F(ChartPlotTest, ReferenceLinesOnThePlotEdgeAreNotDrawn)
{
    PlotChart chart;
    Prepare(chart);
    auto series = MakeWave(40);
    // This reference stays usable after Attach because the test keeps its own pointer to the
    // series; the lines enabled below reach the chart through that shared object.
    ChartSeriesData& data = series->Data();
    Attach(chart, series);
    const ChartScale& scale = *chart.GetScale();
    data.yLines[0].enabled = true;
    data.yLines[0].value = scale.shownYMax; // exactly the plot top
    data.yLines[1].enabled = true;
    data.yLines[1].value = (scale.shownYMax + scale.shownYMin) / 2;
    data.yLines[1].label = "Limit";
    const auto canvas = Paint(chart);
    const int axis = chart.GetAppearance().axisColour;
    const ChartRect plot = chart.GetPlotRect();
    // Only two-point lines running exactly from the left to the right plot edge count as reference
    // lines. The one at half height must be found and the one on the top edge must not, hence 1.
    int across = 0;
    for (const auto& call : LinesIn(*canvas, axis))
        if (call.points.size() == 2 && call.points[0].x() == plot.left && call.points[1].x() == plot.right)
            ++across;
    EXPECT_EQ(across, 1);
    const auto* label = canvas->FindText("Limit");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->points.front().x(), plot.left + 10);
    EXPECT_EQ(data.yLines[1].labelRect[0], plot.left + 10);
}

TEST_F(ChartPlotTest, NoteAboveTheRangeComesBackInside)
{
    ChartOptions options;
    options.xMode = XKindIndex;
    options.textNotes = true;
    PlotChart chart(options);
    Prepare(chart);
    auto series = MakeWave(40);
    Attach(chart, series);
    ASSERT_TRUE(chart.AddTextNote("Leak", 10, 1000.0f, -1));
    Paint(chart);
    const ChartScale& scale = *chart.GetScale();
    const ChartTextNote& note = series->Data().notes.front();
    // A label value beyond the range is put a tenth of the full range below its top. For a full
    // range of -1 to 1 that is 1 - 2 / 10 = 0.8, in place of 1000.
    EXPECT_FLOAT_EQ(note.labelValue, scale.fullYMax - (scale.fullYMax - scale.fullYMin) / 10.0f);
    EXPECT_GE(note.hitRect[0], chart.GetPlotRect().left);
    EXPECT_LT(note.hitRect[0], note.hitRect[1]);
}

// A note's label lies whole inside the plot, whatever the place of its
// peak: at the plot's right end or its foot it moves in; a plot too small
// for it leaves it out, never drawn cut at the plot's edge.
TEST_F(ChartPlotTest, ANoteLabelLiesWholeInsideThePlotOrIsLeftOut)
{
    // The wave has samples 0 to 39, so x 39 is its right end, and -1 is the bottom of its value
    // range. The label has 8 characters of 8 pixels, 64 in all, which cannot fit a plot 40 pixels
    // wide.
    const struct {
        const char* name;
        int plotWidth;
        ChartX x;
        float value;
        bool drawn;
    } rows[] = {
        {"peak at the right end", 500, 39, 0.0f, true},
        {"peak at the left end", 500, 0, 0.0f, true},
        {"peak at the foot", 500, 20, -1.0f, true},
        {"plot narrower than the label", 40, 39, 0.0f, false},
    };
    const QString text = QStringLiteral("179.87 m");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ChartOptions options;
        options.xMode = XKindIndex;
        options.textNotes = true;
        PlotChart chart(options);
        Prepare(chart, row.plotWidth);
        auto series = MakeWave(40);
        Attach(chart, series);
        ASSERT_TRUE(chart.AddTextNote(text, row.x, row.value, -1));
        const auto canvas = Paint(chart);
        const ChartTextNote& note = series->Data().notes.front();
        const ChartRect plot = chart.GetPlotRect();
        EXPECT_EQ(canvas->FindText(text) != nullptr, row.drawn);
        // A label left out must not keep a hit area either; -1 in the first entry marks that.
        if (!row.drawn) {
            EXPECT_EQ(note.hitRect[0], -1);
            continue;
        }
        // The hit area is stored as left, right, top, bottom, not as the corner and size of a
        // QRect.
        EXPECT_GE(note.hitRect[0], plot.left);
        EXPECT_LE(note.hitRect[1], plot.right);
        EXPECT_GE(note.hitRect[2], plot.top);
        EXPECT_LE(note.hitRect[3], plot.bottom);
        // Equal to the full measured width, so a label cut or squeezed to fit would fail.
        EXPECT_EQ(note.hitRect[1] - note.hitRect[0], m_metrics.MeasureText(ChartFont(), text).width());
    }
}

TEST_F(ChartPlotTest, ZoomStackStepsBackAndFullZoomOnlyRedrawsAChange)
{
    PlotChart chart;
    Prepare(chart);
    Attach(chart, MakeWave(1000));
    const ChartX fullMin = chart.GetShownXMin();
    const ChartX fullMax = chart.GetShownXMax();
    chart.ZoomTo(100, 900, -0.5f, 0.5f);
    chart.ZoomTo(200, 800, -0.25f, 0.25f);
    chart.ZoomTo(300, 400, -0.25f, 0.25f);
    EXPECT_EQ(chart.GetShownXMin(), 300);
    // Each ZoomTo kept the range it replaced. From 300..400 the first step back gives 200..800 and
    // the second 100..900, with the value range that belonged to it.
    chart.ZoomOut();
    chart.ZoomOut();
    EXPECT_EQ(chart.GetShownXMin(), 100);
    EXPECT_EQ(chart.GetShownXMax(), 900);
    EXPECT_FLOAT_EQ(chart.GetScale()->shownYMax, 0.5f);
    chart.ZoomOut();
    EXPECT_EQ(chart.GetShownXMin(), fullMin);
    chart.ZoomTo(100, 900, -0.5f, 0.5f);
    chart.ZoomOut();
    chart.ZoomOut(); // nothing left to pop: a full zoom
    EXPECT_EQ(chart.GetShownXMax(), fullMax);
    // The chart already shows everything here, so another full zoom must not ask for a redraw.
    const int redraws = chart.redraws;
    chart.ZoomFull();
    EXPECT_EQ(chart.redraws, redraws);
}

TEST_F(ChartPlotTest, NarrowZoomShowsTwoSamplesEndingAtTheLast)
{
    PlotChart chart;
    Prepare(chart);
    Attach(chart, MakeWave(100));
    chart.ZoomTo(40, 41, -1.0f, 1.0f);
    // A range of one step is widened at its upper end, from 40..41 to 40..42. At the end of the
    // data there is no room above, so 99..99 becomes 98..100, where 100 is the sample count, one
    // past the last index.
    EXPECT_EQ(chart.GetShownXMin(), 40);
    EXPECT_EQ(chart.GetShownXMax(), 42);
    chart.ZoomTo(99, 99, -1.0f, 1.0f);
    EXPECT_EQ(chart.GetShownXMin(), 98);
    EXPECT_EQ(chart.GetShownXMax(), 100);
}

TEST_F(ChartPlotTest, CalendarSnapWidensAZoomToWholeSteps)
{
    ChartOptions options;
    options.xMode = XKindSeconds;
    options.calendarSnap = true;
    PlotChart chart(options);
    Prepare(chart);
    auto series = std::make_shared<CChartSeries>(XKindSeconds, "Temperatures");
    ChartSeriesData& data = series->Data();
    constexpr qint64 kDay = 1236211200; // 5 March 2009, 00:00 UTC
    // 96 samples of 900 seconds make exactly one day.
    data.count = 96;
    data.firstX = kDay;
    data.xStep = 900;
    data.values.assign(96, 10.0f);
    Attach(chart, series);
    // The zoom runs from 10:07:23 to 10:52:11. The start moves back and the end moves forward to a
    // full hour, giving 10:00 to 11:00, so nothing asked for is cut off.
    chart.ZoomTo(kDay + 10 * 3600 + 7 * 60 + 23, kDay + 10 * 3600 + 52 * 60 + 11, 0.0f, 20.0f);
    EXPECT_EQ(chart.GetShownXMin(), kDay + 10 * 3600);
    EXPECT_EQ(chart.GetShownXMax(), kDay + 11 * 3600);
}

TEST_F(ChartPlotTest, EnsureVisibleFollowsWithoutGrowingTheHistory)
{
    PlotChart chart;
    Prepare(chart);
    Attach(chart, MakeWave(1000));
    chart.ZoomTo(100, 200, -1.0f, 1.0f);
    chart.EnsureVisible(500);
    // Sample 500 lay outside 100..200, so the view moves to centre it and keeps its width of 100.
    EXPECT_EQ(chart.GetShownXMin(), 450);
    EXPECT_EQ(chart.GetShownXMax(), 550);
    chart.EnsureVisible(700);
    // The second move went on from 450..550, and that is the range this step returns to; 100..200
    // is no longer in the history.
    chart.ZoomOut();
    EXPECT_EQ(chart.GetShownXMin(), 450);
    chart.ZoomOut(); // the history holds one level only: back to the full view
    EXPECT_EQ(chart.GetShownXMax(), chart.GetFullXMax());

    chart.ZoomTo(890, 990, -1.0f, 1.0f);
    chart.EnsureVisible(985); // shown, and centring would pass the end: nothing moves
    EXPECT_EQ(chart.GetShownXMin(), 890);
    // Sample 995 lies outside 890..990. Centring it would need 945..1045, past the end of the
    // data, so the view stops at the full maximum and keeps its width of 100.
    chart.EnsureVisible(995);
    EXPECT_EQ(chart.GetShownXMax(), chart.GetFullXMax());
    EXPECT_EQ(chart.GetShownXMin(), chart.GetFullXMax() - 100);
}

TEST_F(ChartPlotTest, ValueUnderThePixelComesFromEachSeriesOwnScale)
{
    PlotChart chart;
    Prepare(chart);
    Attach(chart, MakeWave(100, 1.0, 0.0f));
    const int second = Attach(chart, MakeWave(100, 1.0, 100.0f));
    const ChartRect plot = chart.GetPlotRect();
    const int middle = (plot.top + plot.bottom) / 2;
    // The first series spans about -1 to 1 and the second about 99 to 101, so a value read from
    // the wrong scale would be off by about 100, far beyond the tolerance of one hundredth of the
    // range.
    for (int slot : chart.ShownSlots()) {
        float value = 0.0f;
        // Starts at 0 so that the -1 expected below must have been written by GetValueAt.
        int index = 0;
        ASSERT_TRUE(chart.GetValueAt(slot, plot.left + 10, middle, value, index));
        EXPECT_EQ(index, -1);
        const ChartScale& scale = *chart.GetScale(slot);
        EXPECT_NEAR(value, (scale.shownYMin + scale.shownYMax) / 2, (scale.shownYMax - scale.shownYMin) / 100);
    }
    (void)second;
}

// The axes are painted before the plot; clearing beside the plot must stop
// at the x axis, or it wipes the half of the last label that lies right of
// the plot ("180." of "180.000").
TEST_F(ChartPlotTest, PlotBackgroundLeavesTheLastAxisLabelWhole)
{
    ChartOptions options;
    options.xMode = XKindIndex;
    PlotChart chart(options);
    Prepare(chart);
    auto series = MakeWave(180);
    series->Data().lastValue = 180.0f;
    Attach(chart, series);
    chart.SetShownXRange(0, 180);
    chart.Layout();
    const auto canvas = Paint(chart);
    const auto& calls = canvas->Calls();
    const auto label = std::find_if(calls.begin(), calls.end(), [](const auto& call) {
        return call.kind == Kind::Text && call.text == "180.000";
    });
    ASSERT_NE(label, calls.end());
    // The recorded point is the top left corner of the text; seven characters of 8 pixels make it
    // 56 wide and 16 high.
    const QRect text(label->points[0], QSize(8 * 7, 16));
    // If the label ended inside the plot's width, no fill beside the plot could touch it and the
    // loop below would prove nothing.
    ASSERT_GT(text.right(), chart.GetPlotRect().right) << "the label reaches right of the plot";
    // Only what is painted after the label can wipe it, so earlier fills are ignored.
    for (auto later = label + 1; later != calls.end(); ++later) {
        if (later->kind != Kind::FillRect)
            continue;
        // ChartRect's right and bottom lie one past the last pixel, while a QRect built from two
        // points includes both. A fill from 0 to 10 covers pixels 0 to 9, hence the - 1.
        const QRect fill(QPoint(later->rect.left, later->rect.top), QPoint(later->rect.right - 1, later->rect.bottom - 1));
        EXPECT_FALSE(fill.intersects(text)) << later->rect.left << "," << later->rect.top;
    }
}

// The border is painted with the axes, before the plot; clearing beside the
// plot must stop inside it, or the border loses its right side above the x
// axis.
TEST_F(ChartPlotTest, PlotBackgroundLeavesTheBorderWhole)
{
    PlotChart chart;
    Prepare(chart);
    chart.SetBorder(true);
    Attach(chart, MakeWave(180));
    const ChartRect client = chart.GetClientRect();
    const QRect outer(client.left, client.top, client.Width(), client.Height());
    // The border is a ring 2 pixels wide: in a client area 600 wide, `inner` covers columns 2 to
    // 597.
    const QRect inner = outer.adjusted(2, 2, -2, -2);
    const auto canvas = Paint(chart);
    bool borderPainted = false;
    for (const auto& call : canvas->CallsOf(Kind::FillRect)) {
        const QRect fill(QPoint(call.rect.left, call.rect.top), QPoint(call.rect.right - 1, call.rect.bottom - 1));
        // A fill that does not touch `inner` lies wholly in the ring and is taken as a piece of
        // the border.
        const bool inRing = !fill.intersects(inner);
        borderPainted = borderPainted || inRing;
        // Fills before the first border piece may cover the whole client area, as the border goes
        // on top of them. From then on, a fill that reaches into `inner` must stay entirely within
        // it, or it would paint over the ring.
        if (borderPainted && !inRing)
            EXPECT_TRUE(inner.contains(fill)) << fill.left() << "," << fill.top() << " to " << fill.right();
    }
    // Without any border piece the check in the loop would never run, and the test would pass for
    // a chart with no border.
    EXPECT_TRUE(borderPainted);
}
