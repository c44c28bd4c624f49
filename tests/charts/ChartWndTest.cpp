/*
 * Drives CChartWnd with simulated mouse events, command ids and scroll bar positions, then reads
 * back the shown range, the tool state and the drawn image. MakeChart shows a window and passes a
 * first series to Attach, which adds it, rebuilds it, zooms full and redraws, so that pixel
 * positions are valid when a test starts. TestChart overrides the hooks for cursor values and the
 * context menu, which lets a test list the menu and fire an entry without a popup. After changing
 * series data directly, tests call Redraw before they use label or hit rectangles.
 */
#include "charts/ChartPalette.h"
#include "charts/ui/ChartWnd.h"

#include "platform/commands/CommandTable.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString. The Qt macros open that namespace if Qt was built with one and are empty otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// Holds copies of what a menu entry showed, so a test can look at it after the menu is gone. A
// submenu without entries is recorded by its title alone, with id 0.
struct MenuEntry
{
    QString path; // submenu title / entry text
    int id;
    // This is the state of the submenu, not of the single entry.
    bool checked;
    bool enabled;
};

// A chart window that records what it reports to concrete charts and
// answers its context menu from a script instead of a popup.
class TestChart : public CChartWnd
{
public:
    using CChartWnd::CChartWnd;

    void OnCursorValue(int slot, float value, const QString& /*format*/, bool found, const ChartSeriesData* /*data*/,
                       int sampleIndex) override
    {
        // A slot keeps its last found value; a report that found nothing leaves the old one in
        // place.
        if (found)
            values[slot] = {value, sampleIndex};
    }

    std::map<int, std::pair<float, int>> values;
    std::vector<MenuEntry> menu;
    // The id counts only together with the submenu title in chooseIn.
    int choose = 0; // command id to pick; 0 picks nothing
    QString chooseIn; // the submenu the choice is in

protected:
    // Lists the menu, then chooses as a user would: the entry's action fires.
    QAction* ExecContextMenu(QMenu& contextMenu, QPoint /*globalPosition*/) override
    {
        // The list describes the latest menu only. It stays empty as long as no menu was opened,
        // which a test uses to show that a right click was spent on something else.
        menu.clear();
        QAction* chosen = nullptr;
        for (QAction* top : contextMenu.actions()) {
            // Entries directly in the top menu, without a submenu, are not recorded.
            QMenu* sub = top->menu();
            if (sub == nullptr)
                continue;
            if (sub->actions().isEmpty())
                menu.push_back({sub->title(), 0, false, sub->isEnabled()});
            for (QAction* action : sub->actions()) {
                if (action->isSeparator())
                    continue;
                menu.push_back({sub->title() + "/" + action->text(), action->data().toInt(), action->isChecked(),
                                sub->isEnabled()});
                if (action->data().toInt() == choose && sub->title() == chooseIn)
                    chosen = action;
            }
        }
        // The action fires after both loops, because a command such as deleting a note changes the
        // chart the menu was made for.
        if (chosen != nullptr)
            chosen->trigger();
        // Null stands for a menu closed without a choice, as with QMenu::exec.
        return chosen;
    }
};

// Builds an index series holding a sine of amplitude 10 around offset. One wave takes about 126
// samples, so 1000 samples show nearly eight. Without a count, an offset gives a second series its
// own y range.
std::shared_ptr<CChartSeries> MakeRamp(int count, float offset = 0.0f, const QString& name = "Ramp")
{
    auto series = std::make_shared<CChartSeries>(XKindIndex, name);
    ChartSeriesData& data = series->Data();
    data.count = count;
    data.values.resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        data.values[static_cast<size_t>(i)] = offset + static_cast<float>(std::sin(i * 0.05) * 10.0);
    // The range is set by hand to offset - 10 and offset + 10, not measured from the samples, so
    // tests can rely on round limits even when a short series does not reach the peaks.
    data.yMin = offset - 10.0f;
    data.yMax = offset + 10.0f;
    data.name = name;
    return series;
}

// How far a rendered image is from its reference. Text is antialiased and
// hinted differently by other builds of the same font, so a pixel counts as
// differing only when a channel is off by more than kChannelTolerance, and a
// few such pixels (text fringes) are allowed.
struct ImageDifference
{
    static constexpr int kChannelTolerance = 48;
    static constexpr double kAllowedFraction = 0.004;

    bool sameSize = false;
    int differing = 0;
    int total = 0;
    QImage map; // differing pixels in red

    // The allowance grows with the image and is cut to a whole number: 200 x 100 pixels are 20000,
    // of which 80 may differ. Images of different sizes never match.
    bool Matches() const { return sameSize && differing <= static_cast<int>(total * kAllowedFraction); }
};

// Compares pixel by pixel and marks each differing pixel in the map. With different sizes it
// returns at once, leaving total at 0 and the map a null image.
ImageDifference CompareImages(const QImage& actual, const QImage& reference)
{
    ImageDifference result;
    result.sameSize = actual.size() == reference.size();
    if (!result.sameSize)
        return result;
    // Both images are brought to one format first, so a reference loaded from a file and a freshly
    // drawn image are compared by colour alone.
    const QImage a = actual.convertToFormat(QImage::Format_RGB32);
    const QImage b = reference.convertToFormat(QImage::Format_RGB32);
    result.total = a.width() * a.height();
    result.map = QImage(a.size(), QImage::Format_RGB32);
    result.map.fill(Qt::white);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The largest single channel decides, not the sum: a difference of 49 in red alone
            // counts, 40 in all three channels does not.
            const int channel = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                          std::abs(qBlue(p) - qBlue(q))});
            if (channel > ImageDifference::kChannelTolerance) {
                ++result.differing;
                result.map.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    return result;
}

class ChartWndTest : public ::testing::Test
{
protected:
    // The reference is set on the class and not on one chart, so a value left by an earlier test
    // could change the fonts of the next. Each test therefore starts from the default size.
    void SetUp() override { CChartModel::SetFontScalingReference(QSize()); }

    std::unique_ptr<TestChart> MakeChart(ChartOptions options = ChartOptions(), int count = 1000)
    {
        // MakeRamp builds index series, so a seconds axis is replaced by an index axis here. A
        // test that needs another axis with matching data sets up its chart itself, as the one
        // with hundredths does.
        options.xMode = options.xMode == XKindSeconds ? XKindIndex : options.xMode;
        auto chart = std::make_unique<TestChart>(options);
        chart->resize(700, 420);
        chart->show();
        // Mouse events and bar visibility need a window that is really on screen. This is EXPECT
        // and not ASSERT because ASSERT returns without a value, which a function with a result
        // cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
        Attach(*chart, MakeRamp(count));
        return chart;
    }

    // Adds a series and returns its slot, which AddSeries writes and RebuildSeries needs. ZoomFull
    // comes after the rebuild so that the full range takes in the new data; it also ends a zoom
    // that was in force. Redraw comes last, so it draws the final range.
    static int Attach(TestChart& chart, std::shared_ptr<CChartSeries> series)
    {
        int slot = -1;
        chart.AddSeries(std::move(series), slot);
        chart.RebuildSeries(slot, true, true);
        chart.ZoomFull();
        chart.Redraw();
        return slot;
    }

    // Passes through the midpoint on the way, so the chart sees two moves with the button held
    // before the release at the end point.
    static void Drag(QWidget& widget, QPoint from, QPoint to)
    {
        QTest::mousePress(&widget, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(&widget, (from + to) / 2);
        QTest::mouseMove(&widget, to);
        QTest::mouseRelease(&widget, Qt::LeftButton, Qt::NoModifier, to);
    }

    // The menu is answered inside these calls, since ExecContextMenu returns at once. The recorded
    // entries and the effect of the chosen command can be checked right afterwards.
    static void RightClick(QWidget& widget, QPoint at)
    {
        QTest::mousePress(&widget, Qt::RightButton, Qt::NoModifier, at);
        QTest::mouseRelease(&widget, Qt::RightButton, Qt::NoModifier, at);
    }
};

}

TEST_F(ChartWndTest, ZoomToolsZoomToTheDraggedBand)
{
    struct Case
    {
        const char* name;
        int command;
        bool xChanges;
        bool yChanges;
    };
    const Case cases[] = {
        {"zoom X", CChartWnd::IdZoomX, true, false},
        {"zoom Y", CChartWnd::IdZoomY, false, true},
        {"zoom XY", CChartWnd::IdZoomXY, true, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new chart for each row keeps the armed tool and the zoom of one case out of the next.
        auto chart = MakeChart();
        const ChartRect plot = chart->GetPlotRect();
        const ChartX xMin = chart->GetShownXMin();
        const float yMax = chart->GetScale()->shownYMax;
        const QPoint from(plot.left + 100, plot.top + 40);
        const QPoint to(plot.left + 200, plot.top + 120);
        // The expected limits are taken before the drag; once the view has zoomed, the same pixels
        // stand for other values.
        const ChartX expectedMin = chart->PixelToX(from.x(), false);
        const ChartX expectedMax = chart->PixelToX(to.x(), false);
        const double expectedTop = chart->PixelToValue(-1, from.y());
        chart->OnCommand(row.command);
        Drag(*chart, from, to);
        if (row.xChanges) {
            EXPECT_EQ(chart->GetShownXMin(), expectedMin);
            EXPECT_EQ(chart->GetShownXMax(), expectedMax);
        } else {
            EXPECT_EQ(chart->GetShownXMin(), xMin);
        }
        // Rows grow downwards, so the start of the drag, 80 pixels above its end, gives the new
        // upper limit.
        if (row.yChanges)
            EXPECT_NEAR(chart->GetScale()->shownYMax, expectedTop, 1e-3);
        else
            EXPECT_FLOAT_EQ(chart->GetScale()->shownYMax, yMax);
        // The tool stays armed for the next zoom.
        EXPECT_EQ(chart->GetActiveTool(), row.command == CChartWnd::IdZoomX   ? CChartWnd::ToolZoomX
                                          : row.command == CChartWnd::IdZoomY ? CChartWnd::ToolZoomY
                                                                              : CChartWnd::ToolZoomXY);
        // One bar is enough: a zoom in x brings up the horizontal one, a zoom in y the vertical
        // one.
        EXPECT_TRUE(chart->GetHorizontalScrollBar()->isVisible() || chart->GetVerticalScrollBar()->isVisible());
    }
}

TEST_F(ChartWndTest, ZoomOutStepsBackThroughTheStackThenZoomFull)
{
    auto chart = MakeChart();
    const ChartRect plot = chart->GetPlotRect();
    const ChartX fullMin = chart->GetShownXMin();
    const ChartX fullMax = chart->GetShownXMax();
    chart->OnCommand(CChartWnd::IdZoomX);
    std::vector<std::pair<ChartX, ChartX>> views;
    for (int zoom = 0; zoom < 3; ++zoom) {
        // Each view is stored before the drag that leaves it, so views[2] is the first that Zoom
        // Out must bring back and views[0] is the full range.
        views.emplace_back(chart->GetShownXMin(), chart->GetShownXMax());
        Drag(*chart, QPoint(plot.left + 50, plot.top + 50), QPoint(plot.left + 300, plot.top + 50));
    }
    EXPECT_TRUE(chart->GetHorizontalScrollBar()->isVisible());
    for (int zoom = 2; zoom >= 0; --zoom) {
        chart->OnCommand(CChartWnd::IdZoomOut);
        EXPECT_EQ(chart->GetShownXMin(), views[static_cast<size_t>(zoom)].first);
        EXPECT_EQ(chart->GetShownXMax(), views[static_cast<size_t>(zoom)].second);
    }
    EXPECT_FALSE(chart->GetHorizontalScrollBar()->isVisible());

    // Two zooms are stacked so that Zoom Full has something to discard. If it kept them, the Zoom
    // Out below would return to a zoomed view and not to the full range.
    Drag(*chart, QPoint(plot.left + 50, plot.top + 50), QPoint(plot.left + 100, plot.top + 50));
    Drag(*chart, QPoint(plot.left + 50, plot.top + 50), QPoint(plot.left + 100, plot.top + 50));
    chart->OnCommand(CChartWnd::IdZoomFull);
    EXPECT_EQ(chart->GetShownXMin(), fullMin);
    EXPECT_EQ(chart->GetShownXMax(), fullMax);
    chart->OnCommand(CChartWnd::IdZoomOut); // an empty stack zooms full
    EXPECT_EQ(chart->GetShownXMin(), fullMin);
}

TEST_F(ChartWndTest, ScrollBarMovesTheZoomedView)
{
    auto chart = MakeChart();
    chart->ZoomTo(100, 300, chart->GetScale()->shownYMin, chart->GetScale()->shownYMax);
    QScrollBar* bar = chart->GetHorizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    // On an index axis the bar counts in samples: the view from 100 to 300 makes a page of 200,
    // and moving by 50 shows 150 to 350.
    EXPECT_EQ(bar->pageStep(), 200);
    bar->setValue(bar->value() + 50);
    EXPECT_EQ(chart->GetShownXMin(), 150);
    EXPECT_EQ(chart->GetShownXMax(), 350);
    // The last position must end exactly at the full range and keep the width of 200.
    bar->setValue(bar->maximum());
    EXPECT_EQ(chart->GetShownXMax(), chart->GetFullXMax());
    EXPECT_EQ(chart->GetShownXMax() - chart->GetShownXMin(), 200);
}

TEST_F(ChartWndTest, ScrollingAValueAxisMovesItsTicksWithTheView)
{
    auto chart = MakeChart();
    chart->ZoomTo(100, 300, chart->GetScale()->shownYMin, chart->GetScale()->shownYMax);
    // The step follows from the width of the view, which scrolling leaves alone: 200 of 1000
    // samples are 20 of the 100 values, before and after.
    const double step = chart->GetValueTicks().step;
    chart->GetHorizontalScrollBar()->setValue(chart->GetHorizontalScrollBar()->value() + 50);
    ASSERT_EQ(chart->GetShownXMin(), 150);
    // 1000 samples over the values 0 to 100: sample 150 is the value 15.
    EXPECT_NEAR(chart->GetValueTicks().low, 15.0, 1e-6);
    EXPECT_NEAR(chart->GetValueTicks().high, 35.0, 1e-6);
    EXPECT_DOUBLE_EQ(chart->GetValueTicks().step, step);
}

TEST_F(ChartWndTest, ScrollBarReachesTheEndOfARangeThatIsNoWholeNumberOfSamples)
{
    ChartOptions options;
    options.xMode = XKindHundredths;
    // The chart is built here because MakeChart would attach a series with a step of 1, while this
    // test needs steps of 100.
    auto chart = std::make_unique<TestChart>(options);
    chart->resize(700, 420);
    chart->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chart.get()));
    // Two recordings half a sample apart: the full range ends between steps.
    for (int offset : {0, 50}) {
        auto series = MakeRamp(20);
        series->Data().xStep = 100;
        series->Data().startHundredths = offset;
        Attach(*chart, series);
    }
    // 2150 is 21.5 steps of 100. With a view of 1000 there are 1150 left to scroll, eleven and a
    // half steps, so the last position has to land on the end of the range and not on a whole
    // step.
    ASSERT_EQ(chart->GetFullXMax() - chart->GetFullXMin(), 2150);
    chart->ZoomTo(0, 1000, chart->GetScale()->shownYMin, chart->GetScale()->shownYMax);
    QScrollBar* bar = chart->GetHorizontalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    bar->setValue(bar->maximum());
    EXPECT_EQ(chart->GetShownXMax(), chart->GetFullXMax());
    EXPECT_EQ(chart->GetShownXMax() - chart->GetShownXMin(), 1000);
    bar->setValue(0);
    EXPECT_EQ(chart->GetShownXMin(), chart->GetFullXMin());
}

TEST_F(ChartWndTest, ZoomCommandTwiceDisarmsTheTool)
{
    auto chart = MakeChart();
    chart->OnCommand(CChartWnd::IdZoomX);
    EXPECT_EQ(chart->GetActiveTool(), CChartWnd::ToolZoomX);
    chart->OnCommand(CChartWnd::IdZoomX);
    // The command is a toggle: the second call clears the armed tool and also what the mouse does
    // at the moment.
    EXPECT_EQ(chart->GetActiveTool(), CChartWnd::ToolNone);
    EXPECT_EQ(chart->GetMouseTool(), CChartWnd::ToolNone);
}

TEST_F(ChartWndTest, ClickWithoutMovingKeepsTheBandOpenAndRightClickCancelsIt)
{
    auto chart = MakeChart();
    const ChartRect plot = chart->GetPlotRect();
    const ChartX xMin = chart->GetShownXMin();
    chart->OnCommand(CChartWnd::IdZoomXY);
    const QPoint at(plot.left + 60, plot.top + 60);
    QTest::mousePress(chart.get(), Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(chart.get(), Qt::LeftButton, Qt::NoModifier, at);
    // GetMouseTool tells what the mouse is doing now, here dragging a band, while GetActiveTool
    // tells which tool is armed. A click without movement leaves the band open.
    EXPECT_EQ(chart->GetMouseTool(), CChartWnd::ToolZoomingXY);
    // No button is held here, yet the band follows the mouse.
    QTest::mouseMove(chart.get(), at + QPoint(80, 80));
    EXPECT_EQ(chart->GetBand().right, at.x() + 80);
    RightClick(*chart, at + QPoint(80, 80));
    EXPECT_EQ(chart->GetShownXMin(), xMin);
    EXPECT_TRUE(chart->menu.empty()); // a drag is cancelled, no menu
    EXPECT_EQ(chart->GetMouseTool(), CChartWnd::ToolZoomXY); // the armed tool comes back
}

TEST_F(ChartWndTest, CursorReportsTheSampleUnderTheMouse)
{
    ChartOptions options;
    options.snapToSamples = true;
    options.cursorLine = true;
    // With 100 samples across the plot, neighbouring samples lie several pixels apart.
    auto chart = MakeChart(options, 100);
    const int second = Attach(*chart, MakeRamp(100, 50.0f, "Other"));
    const ChartRect plot = chart->GetPlotRect();
    // One pixel beside the sample, so that the cursor has to snap back to sample 40; the last
    // check compares the cursor position with that sample's own pixel.
    const int x = chart->XToPixel(40) + 1;
    QTest::mouseMove(chart.get(), QPoint(x, (plot.top + plot.bottom) / 2));
    // One mouse move reports a value for both series, not just for the current one.
    ASSERT_EQ(chart->values.size(), 2u);
    const auto [value, index] = chart->values.at(second);
    EXPECT_EQ(index, 40);
    EXPECT_FLOAT_EQ(value, chart->GetSeriesData(second)->values[40]);
    EXPECT_EQ(chart->GetLastCursorX(), chart->XToPixel(40));
}

TEST_F(ChartWndTest, DraggedNoteMovesItsLabel)
{
    ChartOptions options;
    options.textNotes = true;
    auto chart = MakeChart(options);
    ASSERT_TRUE(chart->AddTextNote("Leak here", 500, 0.0f, -1));
    // The hit rectangle of a new note is known only once the note has been drawn.
    chart->Redraw();
    // The reference looks into the notes vector of the series, so it shows the position after the
    // drag, but only as long as no note is added or removed.
    const ChartTextNote& note = chart->GetSeriesData()->notes.front();
    // hitRect holds the two x edges first, then the two y edges.
    const QPoint centre((note.hitRect[0] + note.hitRect[1]) / 2, (note.hitRect[2] + note.hitRect[3]) / 2);
    const QPoint moved = centre + QPoint(-80, -40);
    Drag(*chart, centre, moved);
    EXPECT_EQ(chart->GetMouseTool(), CChartWnd::ToolNone);
    // The label may be off by a hundredth of the shown width, about ten samples in a view of 1000.
    // The anchor must not move at all.
    EXPECT_NEAR(static_cast<double>(note.labelX), static_cast<double>(chart->PixelToX(moved.x(), false)),
                (chart->GetShownXMax() - chart->GetShownXMin()) / 100.0);
    EXPECT_GT(note.labelValue, 0.0f);
    EXPECT_EQ(note.anchorX, 500);
}

TEST_F(ChartWndTest, DraggedReferenceLabelKeepsItsOffsetAndFlipsSides)
{
    auto chart = MakeChart();
    ChartSeriesData& data = *chart->GetSeriesData();
    data.yLines[2].enabled = true;
    data.yLines[2].value = 2.0f;
    data.yLines[2].label = "Alarm";
    data.xLines[0].enabled = true;
    data.xLines[0].x = 600;
    data.xLines[0].label = "Valve";
    chart->Redraw();
    const ChartRect plot = chart->GetPlotRect();
    // The eight numbers are laid out by direction: for a y line, 0 and 1 are columns and 4 and 5
    // are rows; for an x line it is the other way round. The reference reads the live data, so
    // after a Redraw it gives the new place.
    const auto& y = data.yLines[2].labelRect;
    const QPoint yGrab((y[0] + y[1]) / 2, (y[4] + y[5]) / 2);
    Drag(*chart, yGrab, yGrab + QPoint(60, 0));
    EXPECT_EQ(data.yLines[2].labelXOffset, 10 + 60 + 1);
    EXPECT_FALSE(data.yLines[2].labelAbove);
    chart->Redraw();
    const QPoint again((y[0] + y[1]) / 2, (y[4] + y[5]) / 2);
    // Ending the drag five rows above y[2] takes the label to the other side of the line.
    Drag(*chart, again, QPoint(again.x(), y[2] - 5));
    EXPECT_TRUE(data.yLines[2].labelAbove);

    chart->Redraw();
    const auto& x = data.xLines[0].labelRect;
    const QPoint xGrab((x[4] + x[5]) / 2, (x[0] + x[1]) / 2);
    Drag(*chart, xGrab, xGrab + QPoint(0, 30));
    // The offset counts from the top of the plot. The sum relies on labelRect still holding the
    // place from the last Redraw, before the 30 pixels were dragged.
    EXPECT_EQ(data.xLines[0].labelYOffset, x[1] + 30 - plot.top);
}

TEST_F(ChartWndTest, ContextMenuOffersItsEntriesAndRunsThem)
{
    auto chart = MakeChart();
    const int second = Attach(*chart, MakeRamp(1000, 5.0f, "Second"));
    const ChartRect plot = chart->GetPlotRect();
    const QPoint at(plot.left + 150, plot.top + 60);
    // With choose still 0, this click only records the menu.
    RightClick(*chart, at);
    std::vector<QString> paths;
    for (const MenuEntry& entry : chart->menu)
        paths.push_back(entry.path);
    QString position;
    QString date;
    chart->FormatX(chart->PixelToX(at.x(), false), position, date);
    // The cursor entries come first: the position, a date that is empty on an index axis, and the
    // value under the mouse. The series run from the last slot to the first and are numbered from
    // one, so slot 1 is shown as 2.
    const std::vector<QString> expected{
        "<Cursor Position>/" + position,
        "<Cursor Position>/",
        "<Cursor Position>/" + QString::asprintf("%.1f", chart->PixelToValue(-1, at.y())),
        "<Zoom>/<Zoom X>",
        "<Zoom>/<Zoom Y>",
        "<Zoom>/<Zoom XY>",
        "<Zoom>/<Zoom Out>",
        "<Zoom>/<Zoom Full>",
        "<Graph Type>/<Points>",
        "<Graph Type>/<Line>",
        "<Graph Type>/<Filled Line>",
        "<Graph Type>/<3D Line>",
        "<Graph Type>/<3D Filled_Line>",
        "<Graph Type>/<3D Ribbon>",
        "<Graph Type>/<Bar>",
        "<Graph Type>/<3D Bar>",
        QString::asprintf("<Graph Select>/%d - Second", second + 1),
        "<Graph Select>/1 - Ramp",
    };
    EXPECT_EQ(paths, expected);
    // Three cursor entries and five zoom entries come before the graph types, which puts the
    // points at index 8 and the line at 9.
    EXPECT_TRUE(chart->menu[9].checked); // the line type is current

    chart->choose = CChartWnd::IdBar;
    chart->chooseIn = "<Graph Type>";
    RightClick(*chart, at);
    EXPECT_EQ(chart->GetGraphType(), 4);

    // The command for a series is the first id of the range plus its slot, so + 0 selects the
    // series listed as 1.
    chart->choose = CChartWnd::kSelectSeriesCommandFirst + 0;
    chart->chooseIn = "<Graph Select>";
    RightClick(*chart, at);
    EXPECT_EQ(chart->GetCurrentSeriesIndex(), 0);

    chart->choose = CChartWnd::IdZoomXY;
    chart->chooseIn = "<Zoom>";
    RightClick(*chart, at);
    EXPECT_EQ(chart->GetMouseTool(), CChartWnd::ToolZoomXY);
    // After a zoom the tool stays armed through a right click, and the
    // update pass before the menu shows checks it.
    Drag(*chart, at, at + QPoint(200, 150));
    // Nothing is chosen this time, so the click shows the state of the entries without changing
    // it.
    chart->choose = 0;
    RightClick(*chart, at);
    const auto zoomXY = std::find_if(chart->menu.begin(), chart->menu.end(),
                                     [](const MenuEntry& entry) { return entry.path == "<Zoom>/<Zoom XY>"; });
    ASSERT_NE(zoomXY, chart->menu.end());
    EXPECT_TRUE(zoomXY->checked);
}

TEST_F(ChartWndTest, ContextMenuActionsComeFromTheChartsCommandTable)
{
    auto chart = MakeChart();
    tw::commands::CommandTable& commands = chart->GetCommands();
    // Slot 6 (15011 + 6 is also the 3-D ribbon's id) selects through its own range.
    for (int slot = 1; slot <= 6; ++slot)
        Attach(*chart, MakeRamp(1000, static_cast<float>(slot), QString::asprintf("S%d", slot)));
    // Starting from slot 0 makes sure that the change to slot 6 comes from the menu.
    chart->SelectSeries(0);
    const ChartRect plot = chart->GetPlotRect();
    chart->choose = CChartWnd::kSelectSeriesCommandFirst + 6;
    chart->chooseIn = "<Graph Select>";
    RightClick(*chart, QPoint(plot.left + 100, plot.top + 50));
    EXPECT_EQ(chart->GetCurrentSeriesIndex(), 6);
    // The type is still 0. Had the id been taken for the ribbon's, it would now be 2, as the
    // ribbon command further down shows.
    EXPECT_EQ(chart->GetGraphType(), 0);
    QAction* selectSix = commands.findAction(CChartWnd::kSelectSeriesCommandFirst + 6);
    ASSERT_NE(selectSix, nullptr);
    // No updateAll is needed before this check, as the right click has just run the update pass.
    EXPECT_TRUE(selectSix->isChecked());

    // One shared action per command id: the menu's entry is the table's.
    QAction* bar = commands.findAction(CChartWnd::IdBar);
    ASSERT_NE(bar, nullptr);
    bar->trigger();
    EXPECT_EQ(chart->GetGraphType(), 4);
    // Triggering an entry changes the chart; the check marks are compared after an update pass has
    // read the chart's state back into the actions.
    commands.updateAll();
    EXPECT_TRUE(bar->isChecked());
    EXPECT_FALSE(commands.findAction(CChartWnd::IdLine)->isChecked());
    // The narrow bar type checks the wide bar's entry.
    chart->SetGraphType(6);
    commands.updateAll();
    EXPECT_TRUE(bar->isChecked());
    EXPECT_TRUE(chart->OnCommand(CChartWnd::IdRibbon3D));
    EXPECT_EQ(chart->GetGraphType(), 2);
    // The other direction of the same test: the ribbon command changes the type and leaves the
    // selected series alone.
    EXPECT_EQ(chart->GetCurrentSeriesIndex(), 6);
    // Read-out ids are no commands.
    EXPECT_FALSE(chart->OnCommand(CChartWnd::IdCursorValue));
}

TEST_F(ChartWndTest, SeriesComboListsTheShownSeriesWithTheirColours)
{
    auto chart = MakeChart();
    const int second = Attach(*chart, MakeRamp(1000, 5.0f, "Second"));
    Attach(*chart, MakeRamp(1000, 9.0f, "Third"));
    // Of the three series, the two added last stay shown, so Ramp must be missing from the list.
    chart->SetShownCount(2);
    QComboBox combo;
    // An entry from before shows that filling replaces the old content and does not add to it.
    combo.addItem("stale");
    chart->FillSeriesCombo(combo);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), "3 - Third");
    // The item data is the slot, counted from zero, while the text counts from one. Code that
    // reacts to the combo box should use the data.
    EXPECT_EQ(combo.itemData(0).toInt(), 2);
    EXPECT_EQ(combo.itemText(1), QString::asprintf("%d - Second", second + 1));
    EXPECT_EQ(combo.itemData(1).toInt(), second);
    // The image shows the series colour (slot 2: navy).
    const QImage swatch = combo.itemIcon(0).pixmap(16, 16).toImage();
    // The point lies near the middle of the 16 x 16 icon, away from its edges.
    EXPECT_EQ(swatch.pixelColor(8, 7), PaletteIndexToColor(chart->GetAppearance().seriesColour[2]));

    // A chart without series must still empty the combo box, which leaves no current entry.
    CChartWnd empty;
    empty.FillSeriesCombo(combo);
    EXPECT_EQ(combo.count(), 0);
    EXPECT_EQ(combo.currentIndex(), -1);
}

TEST_F(ChartWndTest, VerticalScrollBarMovesEveryShownSeriesWhileZoomedInY)
{
    auto chart = MakeChart();
    // This series spans 90 to 110 while the first spans -10 to 10, so each has a scale and a tick
    // step of its own.
    const int second = Attach(*chart, MakeRamp(1000, 100.0f, "Second"));
    chart->SelectSeries(0);
    // These references follow the live scales, so the values read after each scroll are the new
    // ones. Heights and steps are copied below because they serve as the fixed comparison.
    const ChartScale& scale = *chart->GetScale(0);
    const ChartScale& other = *chart->GetScale(second);
    const ChartX xMin = chart->GetShownXMin();
    const ChartX xMax = chart->GetShownXMax();
    EXPECT_FALSE(chart->GetVerticalScrollBar()->isVisible());
    // Only y is narrowed, to 6 of the 20 units; x keeps its full range, so the horizontal bar
    // stays hidden.
    chart->ZoomTo(xMin, xMax, -2.0f, 4.0f);
    QScrollBar* bar = chart->GetVerticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_FALSE(chart->GetHorizontalScrollBar()->isVisible());
    const double step = scale.yTickStep;
    const double otherStep = other.yTickStep;
    ASSERT_GT(step, 0.0);
    const double height = scale.shownYMax - scale.shownYMin;
    const double otherHeight = other.shownYMax - other.shownYMin;
    // One bar unit is one y tick, and a page is the whole ticks in the view plus one. With a step
    // of 1, a height of 6 would give 7.
    EXPECT_EQ(bar->pageStep(), static_cast<int>(height / step) + 1);
    // Positions count from the top of the full range.
    EXPECT_EQ(bar->value(), static_cast<int>((scale.fullYMax - scale.shownYMax) / step));

    // The list is built once, before the first pass, so the first position is one below the
    // starting view even though the bar moves later.
    for (int position : {bar->value() + 1, 0, bar->maximum()}) {
        SCOPED_TRACE(position);
        const QImage before = chart->GetImage();
        bar->setValue(position);
        // Positions count from the top and values from the bottom, so the maximum stands for the
        // lowest view. The clamp keeps the view inside the full range: for a height of 6 in -10 to
        // 10 the lower limit lies between -10 and 4.
        const double expectedLow = std::clamp(scale.fullYMin + (bar->maximum() - position) * step,
                                              static_cast<double>(scale.fullYMin), scale.fullYMax - height);
        EXPECT_NEAR(scale.shownYMin, expectedLow, 1e-4);
        EXPECT_NEAR(scale.shownYMax - scale.shownYMin, height, 1e-4);
        // The other series moves by steps of its own.
        const double otherLow = std::clamp(other.fullYMin + (bar->maximum() - position) * otherStep,
                                           static_cast<double>(other.fullYMin), other.fullYMax - otherHeight);
        EXPECT_NEAR(other.shownYMin, otherLow, 1e-3);
        EXPECT_EQ(chart->GetShownXMin(), xMin);
        EXPECT_EQ(chart->GetShownXMax(), xMax);
        // The y ticks keep their step, so the bar's units stay true.
        EXPECT_DOUBLE_EQ(scale.yTickStep, step);
        chart->Redraw();
        // The limits alone do not prove that the curves moved, so the picture has to change as
        // well.
        EXPECT_NE(chart->GetImage(), before);
    }
    // The last position in the loop was the maximum, so the view now rests on the bottom of the
    // full range.
    EXPECT_NEAR(scale.shownYMin, scale.fullYMin, 1e-4);

    chart->OnCommand(CChartWnd::IdZoomFull);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(ChartWndTest, VerticalScrollBarReachesBothEndsOfTheFullRange)
{
    auto chart = MakeChart();
    const ChartScale& scale = *chart->GetScale(0);
    chart->ZoomTo(chart->GetShownXMin(), chart->GetShownXMax(), -2.0f, 4.0f);
    QScrollBar* bar = chart->GetVerticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    const double height = scale.shownYMax - scale.shownYMin;
    // Going to the bottom first and then to the top covers the whole way in one move. The height
    // is checked at the end, so a loss at either stop would show.
    bar->setValue(bar->maximum());
    EXPECT_NEAR(scale.shownYMin, scale.fullYMin, 1e-4);
    bar->setValue(0);
    EXPECT_NEAR(scale.shownYMax, scale.fullYMax, 1e-4);
    EXPECT_NEAR(scale.shownYMax - scale.shownYMin, height, 1e-4);
}

TEST_F(ChartWndTest, DeepZoomInYKeepsItsBandAndScrollsInUnitsTheBarCanHold)
{
    auto chart = MakeChart();
    const ChartScale& scale = *chart->GetScale(0);
    // Ten thousand million ticks of the zoomed view fill the full range.
    chart->ZoomTo(chart->GetShownXMin(), chart->GetShownXMax(), 0.0f, 1e-8f);
    QScrollBar* bar = chart->GetVerticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    EXPECT_NEAR(scale.shownYMin, 0.0, 1e-12);
    EXPECT_NEAR(scale.shownYMax, 1e-8, 1e-12);
    // QScrollBar counts in int, which ends a little above two thousand million, so one unit per
    // tick would overflow here. The units have to be coarser, and the maximum must still come out
    // positive.
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    // The tolerance is wider than for the band above, because near 10 neighbouring floats lie
    // about 1e-6 apart, far more than the height of 1e-8.
    EXPECT_NEAR(scale.shownYMin, scale.fullYMin, 1e-5);
    bar->setValue(0);
    EXPECT_NEAR(scale.shownYMax, scale.fullYMax, 1e-5);
}

TEST_F(ChartWndTest, TextSubmenuOffersEditAndDeleteOnANote)
{
    ChartOptions options;
    options.textNotes = true;
    auto chart = MakeChart(options);
    ASSERT_TRUE(chart->AddTextNote("Note", 400, 0.0f, -1));
    chart->Redraw();
    // The reference points into the vector that the right click empties, so the position is worked
    // out first and the note is not used afterwards.
    const ChartTextNote& note = chart->GetSeriesData()->notes.front();
    const QPoint onNote((note.hitRect[0] + note.hitRect[1]) / 2, (note.hitRect[2] + note.hitRect[3]) / 2);
    chart->choose = CChartWnd::IdDeleteText;
    chart->chooseIn = "<Text>";
    RightClick(*chart, onNote);
    std::vector<QString> texts;
    for (const MenuEntry& entry : chart->menu)
        if (entry.path.startsWith("<Text>"))
            texts.push_back(entry.path);
    // The menu was recorded before the chosen action fired, so the delete entry is listed although
    // the note is already gone.
    EXPECT_EQ(texts, (std::vector<QString>{"<Text>/<Add Text>", "<Text>/<Edit Text>", "<Text>/<Delete Text>"}));
    EXPECT_TRUE(chart->GetSeriesData()->notes.empty());
}

// Every graph type is drawn as it was when its image was last looked at and
// kept under tests/charts/reference. Setting TW_UPDATE_CHART_REFERENCES=1
// writes the images anew (look at them before committing).
TEST_F(ChartWndTest, EveryGraphTypeMatchesItsReferenceImage)
{
    const QString referenceFolder = QStringLiteral(TW_SOURCE_DIR "/tests/charts/reference");
    const QString outputFolder = QDir::current().absoluteFilePath("graph-types");
    // A variable that is set and not empty switches to writing, whatever its value, so 0 writes
    // the images too.
    const bool regenerate = !qEnvironmentVariableIsEmpty("TW_UPDATE_CHART_REFERENCES");
    QDir().mkpath(regenerate ? referenceFolder : outputFolder);
    std::vector<QImage> images;
    for (int type = 0; type <= 10; ++type) {
        SCOPED_TRACE(type);
        // Types 4 to 7 get 40 samples in place of 200, which leaves each bar more columns of the
        // plot.
        const bool bars = type >= 4 && type <= 7;
        ChartOptions options;
        options.graphType = type;
        options.showGrid = true;
        auto chart = MakeChart(options, bars ? 40 : 200);
        Attach(*chart, MakeRamp(bars ? 40 : 200, 4.0f, "Second"));
        ChartSeriesData& data = *chart->GetSeriesData();
        data.yLines[0].enabled = true;
        data.yLines[0].value = 8.0f;
        data.yLines[0].label = "Limit";
        chart->SetPlotBackground(2);
        chart->Redraw();
        // The image is reduced to the format CompareImages works in, so the saved reference
        // carries no alpha channel.
        const QImage image = chart->GetImage().convertToFormat(QImage::Format_RGB32);
        const QString name = QString::asprintf("/type-%02d.png", type);
        if (regenerate) {
            EXPECT_TRUE(image.save(referenceFolder + name));
        } else {
            const QImage reference(referenceFolder + name);
            // ASSERT leaves the whole test, so after one missing reference the later types are not
            // drawn.
            ASSERT_FALSE(reference.isNull()) << "no reference image " << (referenceFolder + name).toStdString()
                                             << "; make one with TW_UPDATE_CHART_REFERENCES=1";
            const ImageDifference difference = CompareImages(image, reference);
            if (!difference.Matches()) {
                // The drawing and its map of differing pixels are written only on a mismatch, into
                // the folder named in the failure message.
                image.save(outputFolder + name);
                difference.map.save(outputFolder + QString::asprintf("/type-%02d-difference.png", type));
            }
            EXPECT_TRUE(difference.Matches()) << difference.differing << " of " << difference.total
                                              << " pixels differ; see " << outputFolder.toStdString();
        }
        // Each type looks unlike every other beyond the tolerance (type 1 is
        // the plain line again), so the compare would notice a wrong type.
        for (size_t other = 0; other < images.size(); ++other) {
            // The new image is compared with all earlier ones, so each pair is met once: 55 pairs
            // for 11 types, less the pair of 0 and 1, which draw the same. This also runs while
            // new references are written.
            if (type != 1 || other != 0) {
                EXPECT_FALSE(CompareImages(image, images[other]).Matches()) << "like type " << other;
            }
        }
        images.push_back(image);
    }
}

// Checks the tolerance itself on small drawings, so that the image tests neither fail on text
// fringes nor pass a misplaced line.
TEST(ImageCompare, ToleratesAntialiasingButNotAMovedLine)
{
    QImage reference(200, 100, QImage::Format_RGB32);
    reference.fill(Qt::white);
    QPainter painter(&reference);
    painter.setPen(Qt::blue);
    painter.drawLine(10, 50, 190, 50);
    // The painter has to be finished before the image is copied and compared.
    painter.end();

    // QImage shares its pixels until one copy is changed; the first setPixel separates the two and
    // leaves the reference as it was.
    QImage shaded = reference;
    // Both pixels stay under the limit of 48: white against 230 differs by 25, and pure blue
    // against (20, 20, 240) by 20. Neither is counted.
    shaded.setPixel(20, 51, qRgb(230, 230, 255)); // a fringe pixel of a glyph
    shaded.setPixel(100, 50, qRgb(20, 20, 240));  // a channel slightly off
    EXPECT_TRUE(CompareImages(shaded, reference).Matches());

    QImage moved(200, 100, QImage::Format_RGB32);
    moved.fill(Qt::white);
    QPainter movedPainter(&moved);
    movedPainter.setPen(Qt::blue);
    movedPainter.drawLine(10, 60, 190, 60);
    movedPainter.end();
    const ImageDifference difference = CompareImages(moved, reference);
    EXPECT_FALSE(difference.Matches());
    // The line from 10 to 190 has 181 pixels with both ends. They differ once where the line was
    // and once where it is now, 362 in all, well above the 80 allowed for this size.
    EXPECT_EQ(difference.differing, 2 * 181);
    // The left half holds the same pixels as the reference, yet the sizes differ and that alone
    // rejects it.
    EXPECT_FALSE(CompareImages(reference.copy(0, 0, 100, 100), reference).Matches());
}
