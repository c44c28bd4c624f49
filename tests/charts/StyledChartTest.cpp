/*
 * Checks that a styled chart draws its look from the application settings and its menu texts from
 * the word table, and that zoom tools and the playback cursor behave. The fixture builds settings
 * over an in-memory registry and installs them globally, so charts built in a test reach them
 * without being passed them. The first two tests change the settings before they construct a
 * chart, then read the outcome back through its getters. The third shows a real window, because it
 * compares grabbed pictures and pixel positions.
 */
#include "charts/ui/StyledChart.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "platform/settings/MemoryRegistry.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

class StyledChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The scaling reference is static and so outlives a single test; an invalid size here
        // gives each test the same start.
        CChartModel::SetFontScalingReference(QSize());
        settings = std::make_unique<CAppSettings>(registry);
        SetAppSettings(settings.get());
        settings->SetDefaultPalette();
        CWordTable& words = *settings->GetWordTable();
        words.SetString(452, "Zoom");
        words.SetString(457, "Zoom Full");
        words.SetString(466, "Cursor Position");
        words.SetString(423, "none");
    }
    // The global pointer is cleared before the fixture's members are destroyed, so nothing is left
    // pointing at dead settings.
    void TearDown() override { SetAppSettings(nullptr); }

    std::shared_ptr<CChartSeries> Series(const QString& units)
    {
        auto series = std::make_shared<CChartSeries>(XKindIndex, "Level");
        series->ApplyDefaults();
        // One value for each position that the defaults set in count, so the values and the count
        // agree.
        series->Data().values.assign(static_cast<size_t>(series->Data().count), 1.0f);
        series->SetUnits(units);
        return series;
    }

    tw::settings::MemoryRegistry registry;
    // Declared after the registry it is built on, so it is destroyed first.
    std::unique_ptr<CAppSettings> settings;
};

}

TEST_F(StyledChartTest, LookComesFromTheSettingsAndTextsFromTheWordTable)
{
    GraphFlags flags;
    flags.showGrid = 1;
    flags.textNotes = 0;
    flags.cursorLine = 1;
    settings->SetGraphFlags(flags);
    ChartOptions options;
    options.xMode = XKindIndex;
    options.showGrid = false; // ignored: the settings decide
    options.textNotes = true;
    CStyledChart chart(options);
    EXPECT_TRUE(chart.GetShowGrid());
    EXPECT_FALSE(chart.GetTextNotes());
    EXPECT_TRUE(chart.GetCursorLine());
    const ChartAppearance& look = chart.GetAppearance();
    EXPECT_EQ(look.gridColour, 7);
    EXPECT_EQ(look.gridLineStyle, PenDot);
    EXPECT_EQ(look.backgroundColour, 15);
    EXPECT_EQ(chart.GetPlotBackground(), 2);
    EXPECT_FALSE(chart.GetSecondAxisLabels());
    EXPECT_FALSE(chart.GetTextNotesMenu());
    EXPECT_EQ(chart.GetMenuTexts()[0], "Zoom");
    EXPECT_EQ(chart.GetMenuTexts()[5], "Zoom Full");
    EXPECT_EQ(chart.GetMenuTexts()[16], "Cursor Position");
    EXPECT_EQ(chart.GetMenuTexts()[1], "*****"); // no word file loaded
    EXPECT_TRUE(chart.GetMenuTexts()[17].isEmpty());
}

TEST_F(StyledChartTest, NewSeriesTakeTheirSlotsLookAndSeriesWithoutUnitsANarrowColumn)
{
    GraphStyleBlock style = settings->GetGraphStyles();
    style.lineWidths[2] = 3;
    style.lineStyles[2] = PenDash;
    settings->SetGraphStyles(style);
    settings->softwareMode = 0;
    CStyledChart chart;
    std::vector<int> attached;
    for (int i = 0; i < 9; ++i) {
        // AddSeries reports the slot through this reference; -1 marks that none was given yet.
        int slot = -1;
        chart.AddSeries(Series(i == 0 ? "none" : "dB"), slot);
        attached.push_back(slot);
    }
    EXPECT_FALSE(chart.IsYLabelWidthAutomatic()); // the first had no real units
    EXPECT_EQ(chart.GetAppearance().seriesColour[2], 1);  // navy
    EXPECT_EQ(chart.GetAppearance().seriesColour[8], 3);  // teal again
    EXPECT_EQ(chart.GetAppearance().seriesLineWidth[2], 3);
    EXPECT_EQ(chart.GetAppearance().seriesLineStyle[2], PenDash);

    // With the other mode and an empty unit text, the label width stays automatic.
    settings->softwareMode = 1;
    CStyledChart advanced;
    int slot = -1;
    advanced.AddSeries(Series(""), slot);
    EXPECT_TRUE(advanced.IsYLabelWidthAutomatic());
}

TEST_F(StyledChartTest, ZoomToggleAndPlaybackCursor)
{
    ChartOptions options;
    options.xMode = XKindIndex;
    CStyledChart chart(options);
    chart.resize(600, 400);
    chart.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chart));
    EXPECT_FALSE(chart.OnUpdateZoomX());
    int slot = -1;
    chart.AddSeries(Series("dB"), slot);
    chart.RebuildSeries(slot, true, true);
    chart.ZoomFull();
    chart.Redraw();
    chart.ToggleZoomX();
    EXPECT_TRUE(chart.OnUpdateZoomX());
    EXPECT_FALSE(chart.OnUpdateZoomY());
    // The same command switches the tool on and off, so a second call must clear the check.
    chart.ToggleZoomX();
    EXPECT_FALSE(chart.OnUpdateZoomX());
    chart.ToggleZoomY();
    EXPECT_TRUE(chart.OnUpdateZoomY());

    const ChartRect plot = chart.GetPlotRect();
    const int pixel = chart.MoveCursor(chart.GetShownXMin());
    EXPECT_EQ(pixel, plot.left);
    // Moving to the position the cursor already has must still return its pixel.
    EXPECT_EQ(chart.MoveCursor(chart.GetShownXMin()), pixel);
    const QImage before = chart.grab().toImage();
    chart.MoveCursor((chart.GetShownXMin() + chart.GetShownXMax()) / 2);
    // Runs the event loop briefly, so that a pending repaint is done before the second picture is
    // taken.
    QTest::qWait(1);
    const QImage after = chart.grab().toImage();
    // The cursor is an overlay: the cached chart image stays as it was.
    EXPECT_NE(before, after);
    EXPECT_FALSE(CStyledChart::ZoomCursor(CStyledChart::CursorZoomX).pixmap().isNull());
    // A position far beyond the view stays beyond it, never wrapping back into the plot.
    const ChartX range = chart.GetShownXMax() - chart.GetShownXMin();
    // Lies 2^32 pixels plus half a plot width right of the left edge. Cut to 32 bits, that offset
    // would be just half the width and land mid-plot.
    const ChartX wrapping = chart.GetShownXMin() + ((ChartX{1} << 32) + plot.Width() / 2) * range / plot.Width();
    EXPECT_GT(chart.MoveCursor(wrapping), plot.right);
}
