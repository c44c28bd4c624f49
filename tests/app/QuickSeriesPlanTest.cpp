#include "app/QuickSeriesPlan.h"

#include "document/DataConvert.h"

#include <gtest/gtest.h>

namespace {

// Default recording parameters under the default "Sensor Type" (2):
// 4800 Hz is divisor 384 (0x0180), 50 Hz notch code 252, 2048 Hz low-pass
// code 9 (18432 / 2048).
constexpr uchar kNotch50 = 252;
constexpr uchar kLowPass2048 = 9;

struct Time {
    int second, minute, hour, day, month, year;
};

// One entry framed by hand: samples (little-endian), notch, 0, low-pass, 0,
// divisor (little-endian), then second, minute, hour, day, month, year - 1900.
void PutEntry(QByteArray& block, int index, quint32 samples, quint16 divisor, Time t)
{
    const int at = 24 + 16 * index;
    const uchar bytes[16] = {uchar(samples), uchar(samples >> 8), uchar(samples >> 16), uchar(samples >> 24),
                             kNotch50, 0, kLowPass2048, 0, uchar(divisor), uchar(divisor >> 8),
                             uchar(t.second), uchar(t.minute), uchar(t.hour), uchar(t.day), uchar(t.month),
                             uchar(t.year - 1900)};
    std::copy(std::begin(bytes), std::end(bytes), block.begin() + at);
}

QDateTime Local(int hour, int minute, int second)
{
    return CDataConvert::MakeLocalTime(2026, 6, 1, hour, minute, second);
}

QuickSeriesPlan ExamplePlan()
{
    QuickSeriesPlan plan;
    plan.recordings = 5;
    plan.intervalMinutes = 15;
    plan.periodSeconds = 10;
    plan.recording.sampleFrequency = 4800;
    plan.recording.samples = 40000;
    plan.recording.notchFrequency = 50;
    plan.recording.lowPassFrequency = 2048;
    return plan;
}

// The 32 entries as the request carries them, in the job file's header
// layout (entry k at byte 24 + 16 k).
QByteArray EntryBytes(const QuickSeriesPlan& plan, const QDateTime& start)
{
    QByteArray header;
    plan.BuildChange(start).BuildRequest().header.PackStoredHeader(header);
    return header.mid(24, 32 * 16);
}

// The entries the quick series leaves unused: never run, "Number of Samples".
void PutUnusedEntries(QByteArray& block, int from)
{
    for (int index = from; index < 32; ++index)
        PutEntry(block, index, 40000, 384, {0, 0, 0, 1, 1, 2000});
}

}

TEST(QuickSeriesPlan, FiveRecordingsFromTenOClockFillTheBlockByteForByte)
{
    // Chosen for 10:00:00, moved up to the next start step.
    const QDateTime start = RecordingSettings::NextStartOnGrid(QDate(2026, 6, 1), QTime(10, 0, 0));
    ASSERT_EQ(start, Local(10, 0, 4));

    QByteArray expected(768, '\0');
    for (int index = 0; index < 5; ++index)
        PutEntry(expected, index, 48000, 384, {4, 15 * index % 60, 10 + 15 * index / 60, 1, 6, 2026});
    PutUnusedEntries(expected, 5);
    EXPECT_EQ(EntryBytes(ExamplePlan(), start).toHex(' '), expected.mid(24, 512).toHex(' '));
    const CLoggerRequest request = ExamplePlan().BuildChange(start).BuildRequest();
    EXPECT_EQ(request.requestType, 5);
    EXPECT_EQ(request.parameters.size(), 32) << "every entry is programmed";
}

TEST(QuickSeriesPlan, RepeatedSeriesStartFromTheFirstStartOrAfterTheLastRecording)
{
    QuickSeriesPlan plan = ExamplePlan();
    plan.repeatCount = 1;
    plan.repeatPeriodCode = 1;
    const QDateTime start = Local(10, 0, 4);

    plan.repeatMode = 0;
    QByteArray fromStart(768, '\0');
    for (int index = 0; index < 10; ++index) {
        const int minutes = 60 * (index / 5) + 15 * (index % 5);
        PutEntry(fromStart, index, 48000, 384, {4, minutes % 60, 10 + minutes / 60, 1, 6, 2026});
    }
    PutUnusedEntries(fromStart, 10);
    EXPECT_EQ(EntryBytes(plan, start).toHex(' '), fromStart.mid(24, 512).toHex(' '));

    // The last recording of the first series starts at 11:00:04; its 10 s
    // take up to 12 s, then the hour: 12:00:16.
    plan.repeatMode = 1;
    const QList<QDateTime> starts = plan.StartTimes(start);
    ASSERT_EQ(starts.size(), 10);
    EXPECT_EQ(starts[4], Local(11, 0, 4));
    EXPECT_EQ(starts[5], Local(12, 0, 16));
    EXPECT_EQ(starts[9], Local(13, 0, 16));
}

TEST(QuickSeriesPlan, RepeatPeriodsInMinutesAreNegativeCodes)
{
    EXPECT_EQ(QuickSeriesPlan::RepeatPeriodSeconds(-30), 1800);
    EXPECT_EQ(QuickSeriesPlan::RepeatPeriodSeconds(-15), 900);
    EXPECT_EQ(QuickSeriesPlan::RepeatPeriodSeconds(2), 7200);
    EXPECT_EQ(QuickSeriesPlan::RepeatPeriodSeconds(48), 172800);
}

TEST(QuickSeriesPlan, AtMostThirtyTwoRecordingsInAll)
{
    const struct {
        int recordings, repeatCount;
        bool fits;
    } rows[] = {{8, 3, true}, {9, 3, false}, {9, 2, true}, {1, 0, true}};
    for (const auto& row : rows) {
        QuickSeriesPlan plan = ExamplePlan();
        plan.recordings = row.recordings;
        plan.repeatCount = row.repeatCount;
        EXPECT_EQ(plan.FitsSchedule(), row.fits) << row.recordings << " x " << row.repeatCount + 1;
    }
}

TEST(QuickSeriesPlan, MemoryCheckCountsSamplesInSixtyFourBits)
{
    QuickSeriesPlan plan = ExamplePlan();
    // 4800 x 5 x 10 = 240000 samples: 50 s, 37 % of 655360.
    EXPECT_EQ(plan.TotalSamples(), 240000);
    EXPECT_EQ(plan.RecordedSeconds(), 50);
    EXPECT_EQ(plan.MemoryPercent(), 37);
    EXPECT_TRUE(plan.FitsMemory());

    // Exactly the memory still fits (100 %), one sample more does not.
    plan.recording.sampleFrequency = 1;
    plan.recordings = 1;
    plan.periodSeconds = 655360;
    EXPECT_TRUE(plan.FitsMemory());
    EXPECT_EQ(plan.MemoryPercent(), 100);
    plan.periodSeconds = 655361;
    EXPECT_FALSE(plan.FitsMemory());

    // 5500 Hz x 9 x 10 x 9999 s is about 4.9e9 samples: past 32 bits, where
    // it would wrap to a small number that seems to fit.
    plan.recording.sampleFrequency = 5500;
    plan.recordings = 9;
    plan.repeatCount = 9;
    plan.periodSeconds = 9999;
    EXPECT_EQ(plan.TotalSamples(), qint64(5500) * 9 * 10 * 9999);
    EXPECT_FALSE(plan.FitsMemory());
}

TEST(QuickSeriesPlan, RecordingsOfASeriesMayNotOverlap)
{
    QuickSeriesPlan plan = ExamplePlan();
    plan.intervalMinutes = 1;
    plan.periodSeconds = 60;
    EXPECT_TRUE(plan.IntervalHoldsRecording());
    plan.periodSeconds = 61;
    EXPECT_FALSE(plan.IntervalHoldsRecording());
    plan.recordings = 1;
    EXPECT_TRUE(plan.IntervalHoldsRecording()) << "a single recording has no interval";
}
