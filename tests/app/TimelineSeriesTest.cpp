#include "app/TimelineSeries.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

const qint64 kNow = QDateTime(QDate(2026, 6, 1), QTime(10, 0, 0)).toSecsSinceEpoch();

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
    series.SetSchedule(-5, 40, 0, 1, kNow);
    EXPECT_EQ(series.GetStart(), kNow - 5);
    EXPECT_EQ(series.GetMarks().front().offset, 0);
    EXPECT_EQ(Recording(series), 40);
}

TEST(TimelineSeries, TheWindowStaysBoundedForSchedulesReachingFarBackOrAhead)
{
    CTimelineSeries series;
    // Recordings from 2001 still listed: the window begins a day before now
    // and the old marks lie before it.
    const qint64 year2001 = QDateTime(QDate(2001, 3, 1), QTime(0, 0)).toSecsSinceEpoch();
    series.SetSchedule(year2001 - kNow, 10, 3600 - 10, 20, kNow);
    EXPECT_EQ(series.GetStart(), kNow - CTimelineSeries::kLongestPast);
    EXPECT_LE(qint64(series.Data().values.size()), CTimelineSeries::kLongestSpan);
    EXPECT_TRUE(std::all_of(series.GetMarks().begin(), series.GetMarks().end(),
                            [](const auto& mark) { return mark.offset < 0; }));

    // A series far ahead is cut at the longest span; marks beyond it go.
    series.SetSchedule(10, 10, 40 * 86400, 5, kNow);
    EXPECT_EQ(qint64(series.Data().values.size()), CTimelineSeries::kLongestSpan);
    EXPECT_EQ(series.GetMarks().size(), 1u);
}

TEST(TimelineSeries, NoRecordingsGiveOneZeroAndNoMarks)
{
    CTimelineSeries series;
    series.SetSchedule(0, 0, 0, 0, kNow);
    EXPECT_EQ(series.Data().values, std::vector<float>{0.0f});
    EXPECT_TRUE(series.GetMarks().empty());
}

TEST(TimelineSeries, TheColourTurnsRedWhenTheFirstRecordingStarts)
{
    CTimelineSeries series;
    series.SetSchedule(3, 10, 0, 1, kNow);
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
    EXPECT_TRUE(series.UpdateLabels(kNow + 8));
    EXPECT_TRUE(series.IsRelabelled());
    EXPECT_EQ(series.GetMarks().front().label, QStringLiteral("10:01:08"));
    EXPECT_EQ(series.GetMarks().front().time, kNow + 60);
    EXPECT_EQ(series.Data().xOrigin, kNow);
}
