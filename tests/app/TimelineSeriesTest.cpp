/*
 * Checks how CTimelineSeries turns a row of equal recordings into chart values of 0 and 1 with a
 * mark at each start. SetSchedule takes the first start relative to now, the duration, the gap
 * from end to start, the number of recordings and now, all times in seconds. It lays out values
 * and marks together; UpdateColour and UpdateLabels then follow the passing time without moving
 * the marks.
 */
#include "app/TimelineSeries.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Taken in local time because the marks' labels show local time; 10:00:00 holds in whatever zone
// the test runs.
const qint64 kNow = QDateTime(QDate(2026, 6, 1), QTime(10, 0, 0)).toSecsSinceEpoch();

// Counts the values drawn as recording, which equals seconds of recording while a value stands for
// one second. Exact comparison works because the values are set to 1 and not calculated.
int Recording(const CTimelineSeries& series)
{
    const std::vector<float>& values = series.Data().values;
    return int(std::count(values.begin(), values.end(), 1.0f));
}

}

TEST(TimelineSeries, RecordingsAreOnesFromEachMarkForTheirDuration)
{
    CTimelineSeries series;
    // Three 10 s recordings, 50 s apart end to start, the first 20 s from now.
    series.SetSchedule(20, 10, 50, 3, kNow);
    const ChartSeriesData& data = series.Data();
    // 30 s of recording, 20 s before the first and two gaps of 50 s make 150 s, plus one closing
    // value that brings the line back to zero. The second mark lies at 20 + 10 + 50 = 80.
    EXPECT_EQ(data.count, 10 * 3 + 20 + 50 * 2 + 1);
    EXPECT_EQ(data.xOrigin, kNow);
    EXPECT_EQ(data.xStep, 1);
    ASSERT_EQ(series.GetMarks().size(), 3u);
    EXPECT_EQ(series.GetMarks()[1].offset, 80);
    EXPECT_EQ(series.GetMarks()[1].time, kNow + 80);
    EXPECT_EQ(series.GetMarks()[1].label, QStringLiteral("10:01:20"));
    EXPECT_EQ(data.values[19], 0.0f);
    EXPECT_EQ(data.values[20], 1.0f);
    EXPECT_EQ(data.values[29], 1.0f);
    EXPECT_EQ(data.values[30], 0.0f);
    EXPECT_EQ(Recording(series), 30);
}

TEST(TimelineSeries, ARecordingUnderWayStartsTheSeriesAtItsStart)
{
    CTimelineSeries series;
    // With the start 5 s in the past the series begins there and not at now, so the mark is at 0
    // and all 40 s are drawn, including those already over.
    series.SetSchedule(-5, 40, 0, 1, kNow);
    EXPECT_EQ(series.GetStart(), kNow - 5);
    EXPECT_EQ(series.GetMarks().front().offset, 0);
    EXPECT_EQ(Recording(series), 40);
}

TEST(TimelineSeries, ALongSeriesHoldsAtMostTheMostValuesAndEveryRecordingStaysDrawn)
{
    const qint64 year2001 = QDateTime(QDate(2001, 3, 1), QTime(0, 0)).toSecsSinceEpoch();
    const qint64 most = CTimelineSeries::kMostValues;
    const struct {
        const char* name;
        qint64 offset, duration, gap;
        int count;
        // The closing value decides the last two rows: a duration of most - 1 fills exactly the
        // most values at one second each, and one second more forces two seconds a value.
        qint64 step; // 0: not checked
    } rows[] = {
        // A recording from 2001 still in a logger, then this morning's.
        {"from 2001", year2001 - kNow, 10, kNow - 3600 - year2001 - 10, 3, 0},
        {"far ahead", 10, 10, 40 * 86400, 5, 0},
        {"one value a second up to the most", 0, most - 1, 0, 1, 1},
        {"two seconds a value one second later", 0, most, 0, 1, 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CTimelineSeries series;
        series.SetSchedule(row.offset, row.duration, row.gap, row.count, kNow);
        const ChartSeriesData& data = series.Data();
        EXPECT_LE(qint64(data.values.size()), most);
        EXPECT_EQ(data.count, int(data.values.size()));
        if (row.step != 0) {
            EXPECT_EQ(data.xStep, row.step);
        }
        // A start in the past moves the beginning of the series back to it; a later one leaves the
        // beginning at now.
        EXPECT_EQ(series.GetStart(), kNow + std::min<qint64>(row.offset, 0));
        // Stops the test on a wrong number of marks, since the last one is read next.
        ASSERT_EQ(series.GetMarks().size(), std::size_t(row.count));
        const CTimelineSeries::TimelineMark& last = series.GetMarks().back();
        EXPECT_GE(data.xEnd, last.time + row.duration);
        // Each recording is drawn, and a short one among years takes no
        // more than the values its seconds fall into.
        for (const CTimelineSeries::TimelineMark& mark : series.GetMarks())
            EXPECT_EQ(data.values[std::size_t(mark.offset / data.xStep)], 1.0f) << mark.offset;
        // A recording can begin and end partway through a value, hence up to two more than the
        // whole steps it spans. At a step far above 10 s, 10 / step is 0 and at most two values
        // per recording may be 1.
        EXPECT_LE(Recording(series), row.count * (row.duration / data.xStep + 2));
    }
}

TEST(TimelineSeries, RecordingsOfNoLengthOrWithoutGapsKeepTheirMarks)
{
    const struct {
        qint64 offset, duration, gap;
        int count;
        int values, recording;
    } rows[] = {
        {0, 0, 0, 3, 1, 0},     // three recordings of no samples, at now
        {20, 0, 0, 2, 21, 0},
        {-5, 0, 0, 1, 1, 0},    // began 5 s ago
        {0, 10, 0, 3, 31, 30},  // back to back
    };
    // The count is the whole span plus the closing value: 20 s of waiting give 21 values and three
    // joined recordings of 10 s give 31. Without any length one value remains, and the step stays
    // 1 rather than falling to 0.
    for (const auto& row : rows) {
        CTimelineSeries series;
        series.SetSchedule(row.offset, row.duration, row.gap, row.count, kNow);
        EXPECT_EQ(series.Data().count, row.values) << row.offset;
        EXPECT_EQ(series.Data().xStep, 1) << row.offset;
        EXPECT_EQ(series.GetMarks().size(), std::size_t(row.count)) << row.offset;
        EXPECT_EQ(Recording(series), row.recording) << row.offset;
    }
}

TEST(TimelineSeries, NoRecordingsGiveOneZeroAndNoMarks)
{
    CTimelineSeries series;
    series.SetSchedule(0, 0, 0, 0, kNow);
    // Even an empty schedule leaves one value, so the chart data is never without a point here.
    EXPECT_EQ(series.Data().values, std::vector<float>{0.0f});
    EXPECT_TRUE(series.GetMarks().empty());
}

TEST(TimelineSeries, TheColourTurnsRedWhenTheFirstRecordingStarts)
{
    CTimelineSeries series;
    series.SetSchedule(3, 10, 0, 1, kNow);
    // Passed by reference and changed from 9 to 12 once the start is reached. The return value
    // tells whether it changed, so the call a second later gives false again.
    int colour = 9;
    EXPECT_FALSE(series.UpdateColour(colour, kNow + 2));
    EXPECT_TRUE(series.UpdateColour(colour, kNow + 3));
    EXPECT_EQ(colour, 12);
    EXPECT_FALSE(series.UpdateColour(colour, kNow + 4));
}

TEST(TimelineSeries, RelabellingShiftsTheLabelsButNotTheMarks)
{
    CTimelineSeries series;
    series.SetSchedule(60, 10, 0, 1, kNow);
    int colour = 9;
    series.UpdateColour(colour, kNow);
    EXPECT_FALSE(series.IsRelabelled());
    EXPECT_FALSE(series.UpdateLabels(kNow));
    // The labels move by the 8 s gone since the schedule was set, from 10:01:00 to 10:01:08, as if
    // the wait began only now. The mark's time and the chart's origin stay, so nothing drawn
    // shifts.
    EXPECT_TRUE(series.UpdateLabels(kNow + 8));
    EXPECT_TRUE(series.IsRelabelled());
    EXPECT_EQ(series.GetMarks().front().label, QStringLiteral("10:01:08"));
    EXPECT_EQ(series.GetMarks().front().time, kNow + 60);
    EXPECT_EQ(series.Data().xOrigin, kNow);
}
