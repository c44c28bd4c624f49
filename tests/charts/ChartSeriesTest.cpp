/*
 * Checks the data side of the charts without opening a window. The series tests change the
 * ChartSeriesData that a CChartSeries hands out by reference, then run one step over it, such as
 * BuildFlagRanges or MakeValuesFinite. The ownership tests give a shared series to CChartModel
 * objects and follow its lifetime through a weak pointer. The scale tests build a ChartScale from
 * a series, which takes over the y range at construction, so the range has to be set on the series
 * first.
 */
#include "charts/ChartModel.h"
#include "charts/ChartScale.h"
#include "charts/ChartSeries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(ChartSeries, DefaultsDependOnTheXKind)
{
    // xEnd lies one step past the last sample, firstX + count * step: for seconds that is
    // 800000900 + 96 * 900 = 800087300.
    struct Row { int kind; int count; ChartX firstX; ChartX step; ChartX xEnd; };
    const Row rows[] = {
        {XKindSeconds, 96, 800000900, 900, 800087300},
        {XKindHundredths, 96, 800000000, 100, 800009600},
        {XKindIndex, 100, 0, 1, 100},
        {XKindValues, 100, 0, 1, 100},
    };
    for (const Row& row : rows) {
        const CChartSeries series(row.kind, "Title");
        const ChartSeriesData& data = series.Data();
        EXPECT_EQ(data.count, row.count) << row.kind;
        EXPECT_EQ(data.firstX, row.firstX) << row.kind;
        EXPECT_EQ(data.xStep, row.step) << row.kind;
        EXPECT_EQ(data.xEnd, row.xEnd) << row.kind;
        EXPECT_FLOAT_EQ(data.firstValue, 0.0f);
        EXPECT_FLOAT_EQ(data.lastValue, 100.0f);
        EXPECT_FLOAT_EQ(data.yMax, 400.0f);
        EXPECT_FLOAT_EQ(data.yMin, 189.0f);
        EXPECT_EQ(data.title, "Title");
        EXPECT_EQ(data.userWord, 1);
        EXPECT_TRUE(data.values.empty());
    }
    const CChartSeries series(XKindSeconds);
    for (int line = 0; line < ChartSeriesData::kYReferenceLines; ++line)
        EXPECT_EQ(series.Data().yLines[static_cast<size_t>(line)].labelAbove, line == 0 || line == 4 || line == 6);
    EXPECT_EQ(series.Data().xLines[0].labelYOffset, 10);
}

TEST(ChartSeries, FlagWordsBecomeRangesPerBit)
{
    CChartSeries series(XKindIndex);
    ChartSeriesData& data = series.Data();
    data.count = 10;
    data.firstX = 0;
    data.xStep = 1;
    data.flagWords.assign(10, 0);
    for (int index = 3; index <= 5; ++index)
        data.flagWords[static_cast<size_t>(index)] = 0x0001;
    // Bit 3 on two separate runs, the last one reaching the final sample.
    data.flagWords[1] |= 0x0008;
    data.flagWords[8] |= 0x0008;
    data.flagWords[9] |= 0x0008;
    series.BuildFlagRanges();

    // A range begins one sample before the first flagged one and ends on the last flagged one:
    // samples 3 to 5 give {2, 5}, sample 1 gives {0, 1}. The run over 8 and 9 has no clear sample
    // after it and must still be closed, at 9.
    EXPECT_EQ(data.flagRanges[0], (std::vector<ChartFlagRange>{{2, 5}}));
    EXPECT_EQ(data.flagRanges[3], (std::vector<ChartFlagRange>{{0, 1}, {7, 9}}));
    for (int bit : {1, 2, 4, 15})
        EXPECT_TRUE(data.flagRanges[static_cast<size_t>(bit)].empty()) << bit;

    // Building again without any words has to drop the ranges left by the first call.
    data.flagWords.clear();
    series.BuildFlagRanges();
    EXPECT_TRUE(data.flagRanges[0].empty());
}

TEST(ChartSeries, NonFiniteValuesBecomeZero)
{
    CChartSeries series(XKindIndex);
    ChartSeriesData& data = series.Data();
    const float infinity = std::numeric_limits<float>::infinity();
    // The finite values at both ends must come through unchanged, the negative one included.
    data.values = {1.0f, std::nanf(""), infinity, -infinity, -2.5f};
    data.yMax = infinity;
    data.yMin = std::nanf("");
    data.yLines[2].value = -infinity;
    series.MakeValuesFinite();
    EXPECT_EQ(data.values, (std::vector<float>{1.0f, 0.0f, 0.0f, 0.0f, -2.5f}));
    EXPECT_FLOAT_EQ(data.yMax, 0.0f);
    EXPECT_FLOAT_EQ(data.yMin, 0.0f);
    EXPECT_FLOAT_EQ(data.yLines[2].value, 0.0f);
}

TEST(ChartSeries, ChartsShareASeriesUntilTheLastReleasesIt)
{
    CChartModel first;
    CChartModel second;
    std::weak_ptr<CChartSeries> watch;
    {
        auto series = std::make_shared<CChartSeries>(XKindIndex);
        watch = series;
        int slotInFirst = -1;
        int slotInSecond = -1;
        EXPECT_EQ(first.AddSeries(series, slotInFirst), 0);
        EXPECT_EQ(second.AddSeries(series, slotInSecond), 0);
        EXPECT_EQ(slotInFirst, 0);
        EXPECT_EQ(first.GetSeries(slotInFirst), series.get());
        EXPECT_EQ(second.GetSeries(slotInSecond), series.get());
    }
    // The local pointer is gone, so the two owners left are the two models.
    EXPECT_EQ(watch.use_count(), 2);
    first.ReleaseSeries(0);
    EXPECT_EQ(first.GetSeries(0), nullptr);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(second.GetSeries(0), watch.lock().get());
    second.ReleaseSeries(0);
    EXPECT_TRUE(watch.expired());
}

TEST(ChartSeries, DestroyingAChartReleasesItsSeries)
{
    std::weak_ptr<CChartSeries> watch;
    {
        CChartModel chart;
        auto series = std::make_shared<CChartSeries>(XKindSeconds);
        watch = series;
        int slot = -1;
        // The chart and the local pointer both end with this block, so a series that outlived it
        // would have to be held by something else.
        chart.AddSeries(std::move(series), slot);
        EXPECT_FALSE(watch.expired());
    }
    EXPECT_TRUE(watch.expired());
}

TEST(ChartScale, TakesTheSeriesRangeAndStacksZoomLevels)
{
    CChartSeries series(XKindSeconds);
    series.Data().yMax = 10.0f;
    series.Data().yMin = -2.0f;
    ChartScale scale(series);
    EXPECT_FLOAT_EQ(scale.fullYMax, 10.0f);
    EXPECT_FLOAT_EQ(scale.shownYMin, -2.0f);
    EXPECT_TRUE(scale.automatic);
    EXPECT_FALSE(scale.hidden);

    // Arguments are x from, x to, y from, y to. The level pushed last comes back first, and a
    // third pop finds nothing and returns false.
    scale.PushZoom(1, 2, 3.0f, 4.0f);
    scale.PushZoom(5, 6, 7.0f, 8.0f);
    ChartX xMin = 0;
    ChartX xMax = 0;
    float yMin = 0.0f;
    float yMax = 0.0f;
    ASSERT_TRUE(scale.PopZoom(xMin, xMax, yMin, yMax));
    EXPECT_EQ(xMin, 5);
    EXPECT_FLOAT_EQ(yMax, 8.0f);
    ASSERT_TRUE(scale.PopZoom(xMin, xMax, yMin, yMax));
    EXPECT_EQ(xMax, 2);
    EXPECT_FALSE(scale.PopZoom(xMin, xMax, yMin, yMax));
}

TEST(ChartScale, PixelRowsAreHeldInsideTheDeviceRange)
{
    CChartSeries series(XKindSeconds);
    ChartScale scale(series);
    scale.pixelsPerY = 100.0f;
    scale.yPixelOrigin = 500;
    // Rows grow downwards: 500 - 2 * 100 = 300. The values of a thousand million would land far
    // outside and are cut to 15000 either way.
    EXPECT_EQ(scale.PixelY(2.0), 300);
    EXPECT_EQ(scale.PixelY(1e9), -15000);
    EXPECT_EQ(scale.PixelY(-1e9), 15000);
}
