/*
 * Checks the arithmetic behind the chart axes: the choice of tick steps, label formats, snapping
 * of time ranges to the calendar and guarded number formatting. The functions get plain numbers,
 * with no series or window behind them. ComputeYTicks also takes two mappings, one into shown
 * units and one back, and the step it returns is what YLabelFormat turns into a printf format.
 * Longer sets of cases are table rows whose name or input goes into the failure message.
 */
#include "charts/ChartTicks.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ChartTicks;

namespace {

// Serves as both mappings where the shown values equal the stored ones.
double Identity(double value)
{
    return value;
}

// Hours may run past 23 to reach later days: Utc(58, 0, 0) is 10:00 on 7 March.
qint64 Utc(int hour, int minute, int second)
{
    // 5 March 2009, 00:00 UTC
    return 1236211200 + hour * 3600 + minute * 60 + second;
}

}

TEST(ChartTicks, XTickStepFollowsTheTimeLadders)
{
    // Range and step share the unit of the mode: in mode 1 a range of 300 is three seconds and a
    // step of 50 half a second. The step has to keep the tick count within wanted: thirty days
    // make 15 ticks at two days, still too many, and 7.5 at four days, which is 345600 seconds.
    struct Row { const char* name; int mode; qint64 range; int wanted; qint64 step; };
    const Row rows[] = {
        {"two hours halve the day, then walk to a quarter hour", 0, 7200, 10, 900},
        {"ten days keep the day step", 0, 864000, 10, 86400},
        {"thirty days double the day until ten ticks fit", 0, 2592000, 10, 345600},
        {"three seconds in hundredths walk down to half seconds", 1, 300, 10, 50},
        {"three days in hundredths halve to half days", 1, 25920000, 10, 4320000},
        {"a few seconds reach the bottom of the ladder and then single seconds", 0, 4, 10, 1},
        {"forty seconds stop at five", 0, 40, 10, 5},
        {"index axis below the tick count steps by one", 2, 7, 10, 1},
        {"index axis wider than the tick count keeps its range", 3, 100, 10, 100},
        {"an empty index range still gets a step", 2, 0, 10, 1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(XTickStep(row.mode, row.range, row.wanted), row.step) << row.name;
}

TEST(ChartTicks, PixelsPerXTickDividesThePlotByTheTicks)
{
    // 7200 / 900 gives 8 ticks, and 800 pixels over 8 ticks give 100 each.
    EXPECT_DOUBLE_EQ(PixelsPerXTick(800, 7200, 900), 100.0);
    EXPECT_DOUBLE_EQ(PixelsPerXTick(800, 300, 50), 800.0 / 6);
    // One tick or none spans the whole plot rather than dividing by zero.
    EXPECT_DOUBLE_EQ(PixelsPerXTick(800, 0, 1), 800.0);
    EXPECT_DOUBLE_EQ(PixelsPerXTick(800, 100, 0), 800.0);
}

TEST(ChartTicks, YTicksOfUnitRangeAreQuarters)
{
    const YTicks ticks = ComputeYTicks(0.0, 1.0, 5, Identity, Identity);
    EXPECT_DOUBLE_EQ(ticks.step, 0.25);
    EXPECT_DOUBLE_EQ(ticks.firstTick, 0.0);
    // A step of 0.25 needs two decimals; with false as the last argument the label gets one more.
    EXPECT_EQ(YLabelFormat(ticks.step, 0.0, 1.0, true).format, "%.2f");
    EXPECT_EQ(YLabelFormat(ticks.step, 0.0, 1.0, false).format, "%.3f");
}

TEST(ChartTicks, YTicksStartAtTheFirstMultipleInsideTheRange)
{
    // The first tick is the smallest multiple of the step that is not below low: with a step of
    // 50, the range from 189 starts at 200, and with a step of 1, the range from -5.4 starts at
    // -5.
    struct Row { double low; double high; int wanted; double step; double first; };
    const Row rows[] = {
        {1.8, 4.2, 5, 0.5, 2.0},
        {-5.4, -0.6, 5, 1.0, -5.0},
        {0.0, 100.0, 10, 12.5, 0.0},
        {189.0, 400.0, 8, 50.0, 200.0},
    };
    for (const Row& row : rows) {
        const YTicks ticks = ComputeYTicks(row.low, row.high, row.wanted, Identity, Identity);
        EXPECT_DOUBLE_EQ(ticks.step, row.step) << row.low << ".." << row.high;
        EXPECT_DOUBLE_EQ(ticks.firstTick, row.first) << row.low << ".." << row.high;
    }
}

TEST(ChartTicks, YTicksOfATransformedScaleAreMappedBack)
{
    // A chart showing tenfold values picks a step in shown units.
    const auto tenfold = [](double value) { return value * 10.0; };
    const auto tenth = [](double value) { return value / 10.0; };
    // The range shown is 0 to 10, where the step is 2.5; mapped back to stored values that is
    // 0.25.
    const YTicks ticks = ComputeYTicks(0.0, 1.0, 5, tenfold, tenth);
    EXPECT_DOUBLE_EQ(ticks.step, 0.25);
}

TEST(ChartTicks, DegenerateYRangesStillEnd)
{
    const YTicks flat = ComputeYTicks(3.0, 3.0, 5, Identity, Identity);
    EXPECT_TRUE(std::isfinite(flat.step));
    // The span of 6e38 is beyond the largest float but fits in a double.
    const YTicks wide = ComputeYTicks(-3e38, 3e38, 5, Identity, Identity);
    EXPECT_GT(wide.step, 0.0);
    // The check here is that the call returns at all. Comparisons with NaN are false, so a search
    // loop that waits for one to come true would never end.
    const YTicks notANumber = ComputeYTicks(std::nan(""), 1.0, 5, Identity, Identity);
    (void)notANumber;
}

TEST(ChartTicks, LabelFormatCarriesJustEnoughDecimals)
{
    // The width leaves a character to spare: 123456789 has nine digits and gets 10, and 100000.500
    // has ten characters and gets 11. Short labels still get 8.
    struct Row { double step; double low; double high; bool current; const char* format; int width; };
    const Row rows[] = {
        {1.0, 0.0, 10.0, true, "%.0f", 8},
        {0.5, 0.0, 10.0, true, "%.1f", 8},
        {20.0, 0.0, 100.0, true, "%.0f", 8},
        {0.002, 0.0, 0.01, true, "%.3f", 8},
        {100000.0, 0.0, 123456789.0, true, "%.0f", 10},
        // Too wide for the label column: exponent form in 11 characters.
        {1e9, 0.0, 12345678901234.0, true, "%.4e", 11},
        // Many decimals give way to the width instead.
        {0.00001, 100000.0, 100000.5, true, "%.3f", 11},
    };
    for (const Row& row : rows) {
        const LabelFormat label = YLabelFormat(row.step, row.low, row.high, row.current);
        EXPECT_EQ(label.format, QString::fromLatin1(row.format)) << row.step;
        EXPECT_EQ(label.width, row.width) << row.step;
    }
}

TEST(ChartTicks, ValueAxisTicksAreRoundValues)
{
    const ValueTicks small = ComputeValueTicks(0.0, 7.3, 800, 10);
    EXPECT_DOUBLE_EQ(small.step, 1.0);
    EXPECT_DOUBLE_EQ(small.firstTick, 0.0);
    // Ticks 0 to 7 fit below 7.3, which makes eight. Both ends count when they fall on a tick, so
    // 0 to 100 by 20 makes six.
    EXPECT_EQ(small.count, 8);
    EXPECT_DOUBLE_EQ(small.pixelsPerValue, 800 / 7.3);

    const ValueTicks hundred = ComputeValueTicks(0.0, 100.0, 800, 10);
    EXPECT_DOUBLE_EQ(hundred.step, 20.0);
    EXPECT_EQ(hundred.count, 6);

    // Equal limits would divide by zero, so the upper one is moved up by 1 and the 800 pixels
    // cover a single unit.
    const ValueTicks equal = ComputeValueTicks(5.0, 5.0, 800, 10);
    EXPECT_DOUBLE_EQ(equal.high, 6.0);
    EXPECT_DOUBLE_EQ(equal.pixelsPerValue, 800.0);
}

TEST(ChartTicks, CalendarSnapPicksTheStepFromTheLength)
{
    struct Row { const char* name; qint64 start; qint64 end; bool extend; qint64 snappedStart; qint64 snappedEnd; };
    const Row rows[] = {
        {"45 minutes snap to half hours", Utc(10, 7, 23), Utc(10, 52, 11), true, Utc(10, 0, 0), Utc(11, 0, 0)},
        {"without extend the end stays", Utc(10, 7, 23), Utc(10, 52, 11), false, Utc(10, 0, 0), Utc(10, 52, 11)},
        {"exactly an hour is not more than an hour", Utc(10, 10, 0), Utc(11, 10, 0), true, Utc(10, 0, 0),
         Utc(11, 30, 0)},
        {"an end already on the step stays", Utc(10, 7, 0), Utc(10, 30, 0), true, Utc(10, 0, 0), Utc(10, 30, 0)},
        {"four seconds are not snapped", Utc(10, 7, 23), Utc(10, 7, 27), true, Utc(10, 7, 23), Utc(10, 7, 27)},
        {"six seconds snap to five", Utc(10, 7, 23), Utc(10, 7, 29), true, Utc(10, 7, 20), Utc(10, 7, 30)},
        {"two days snap to midnights", Utc(10, 7, 23), Utc(58, 0, 0), true, Utc(0, 0, 0), Utc(72, 0, 0)},
        // 5 March to 20 April: days counted from 1 March and from 1 April.
        {"months snap from the first of the month", Utc(10, 0, 0), Utc(46 * 24 + 5, 0, 0), true, Utc(0, 0, 0),
         Utc(47 * 24, 0, 0)},
    };
    for (const Row& row : rows) {
        // SnapTimeRange changes both ends in place, so it works on copies of the constant row. The
        // start goes down to a step and, with extend, the end goes up: 10:07:23 becomes 10:00 and
        // 10:52:11 becomes 11:00. For a length of exactly an hour the end 11:10 becomes 11:30,
        // which shows that the step is still half an hour.
        qint64 start = row.start;
        qint64 end = row.end;
        SnapTimeRange(start, end, row.extend);
        EXPECT_EQ(start, row.snappedStart) << row.name;
        EXPECT_EQ(end, row.snappedEnd) << row.name;
    }
}

TEST(ChartTicks, FormatRealRefusesFormatsThatReadOtherArguments)
{
    // A format is used when its one conversion takes a real number; %% is plain text and does not
    // count. %s or %d would make printf fetch an argument of another type than the double passed,
    // so those formats, and an empty one, fall back to one decimal.
    EXPECT_EQ(FormatReal("%.2f", 1.5), "1.50");
    EXPECT_EQ(FormatReal("%.4e", 12345.0), "1.2345e+04");
    EXPECT_EQ(FormatReal("%6.1f dB", 3.0), "   3.0 dB");
    EXPECT_EQ(FormatReal("100%% %.0f", 3.0), "100% 3");
    EXPECT_EQ(FormatReal("%s", 2.0), "2.0");
    EXPECT_EQ(FormatReal("%d %f", 2.0), "2.0");
    EXPECT_EQ(FormatReal("", 2.0), "2.0");
}
