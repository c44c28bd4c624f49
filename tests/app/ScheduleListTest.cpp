/*
 * Fills a logger map with scheduled recordings and checks which of them CScheduleList lists at a
 * given time, then checks the countdown text. SetLoggers hands over the map and Build makes the
 * list from it for the time passed in, so the tests need no real clock. Recordings with the same
 * start share one entry.
 */
#include "app/CountdownText.h"
#include "app/ScheduleList.h"

#include "document/LoggerData.h"
#include "document/LoggerMap.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

// 1843200 / 384 = 4800 samples a second.
constexpr quint16 kDivisor = 384;
// Must agree with kDivisor, since Schedule turns seconds into samples with it and the list works
// the duration back out of samples and divisor.
constexpr quint32 kSamplesPerSecond = 4800;
// Fixed in UTC, so the results do not depend on the time zone of the machine.
const qint64 kNow = QDateTime(QDate(2024, 5, 6), QTime(10, 0), Qt::UTC).toSecsSinceEpoch();

class ScheduleListTest : public ::testing::Test
{
protected:
    // Schedules a recording of `seconds` on the logger's next free slot.
    void Schedule(const QByteArray& id, qint64 start, quint32 seconds, quint16 divisor = kDivisor)
    {
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger(id, logger);
        // A new id starts at 0, and the reference lets the increment below move on to the next
        // slot. Nothing checks the index, so one logger must not be given more recordings than its
        // schedule has entries.
        int& used = slotsUsed[id];
        ::ScheduleEntry& slot = logger->header.schedule[size_t(used++)];
        slot.samples = seconds * kSamplesPerSecond;
        slot.divisor = divisor;
        slot.startTime = QDateTime::fromSecsSinceEpoch(start, Qt::UTC);
    }
    QList<QByteArray> Names() const
    {
        QList<QByteArray> names;
        for (const CScheduleList::ScheduleEntry& entry : list.GetEntries())
            names << entry.names;
        return names;
    }

    CLoggerMap loggers;
    QMap<QByteArray, int> slotsUsed;
    CScheduleList list;
};

}

TEST_F(ScheduleListTest, LoggersStartingTogetherShareAnEntryInTheLoggersOrder)
{
    // Added out of order on purpose. Entries go by start time, so 9 comes first, and names go by
    // number: as text, "12" would stand before "3". Logger 3 leads the shared entry, so its 10 s
    // count and not the 20 s of logger 7.
    Schedule("12", kNow + 600, 10);
    Schedule("7", kNow + 600, 20);
    Schedule("9", kNow + 60, 10);
    Schedule("3", kNow + 600, 10);
    list.SetLoggers(&loggers);
    list.Build(false, kNow);
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Names(), (QList<QByteArray>{"9", "3, 7, 12"}));
    EXPECT_EQ(list.GetEntries()[1].duration, 10.0f) << "the first logger's duration stands";
}

TEST_F(ScheduleListTest, RecordingsStayListedUntilElevenSecondsAfterTheirLastSecond)
{
    // Started 5 s ago, 40 s long: over 41 s after the start, listed 11 s more.
    Schedule("1", kNow - 5, 40);
    list.SetLoggers(&loggers);
    const struct {
        qint64 now;
        int count;
    } rows[] = {{kNow, 1}, {kNow - 5 + 51, 1}, {kNow - 5 + 52, 0}};
    // Each Build lists afresh for its own time. At 51 s after the start the recording is still
    // there; at 52 s, which is 40 + 1 + 11, it is gone.
    for (const auto& row : rows) {
        list.Build(false, row.now);
        EXPECT_EQ(list.GetCount(), row.count) << row.now - kNow;
    }
}

TEST_F(ScheduleListTest, PastRecordingsCountOnlyWhenAskedForAndClearedSlotsNever)
{
    // Lies before the earliest date listed, so it stays out even when past recordings are asked
    // for.
    const qint64 year2000 = QDateTime(QDate(2000, 6, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    Schedule("1", kNow - 3600, 10);
    Schedule("1", year2000, 10);
    Schedule("2", kNow + 60, 10, 0); // a cleared slot: no sample clock
    list.SetLoggers(&loggers);
    list.Build(false, kNow);
    EXPECT_EQ(list.GetCount(), 0);
    list.Build(true, kNow);
    ASSERT_EQ(list.GetCount(), 1) << "past recordings from 2 January 2001 on";
    EXPECT_EQ(list.GetEntries()[0].startTime, kNow - 3600);
}

TEST_F(ScheduleListTest, AListWithoutLoggersIsEmpty)
{
    Schedule("1", kNow + 60, 10);
    list.SetLoggers(&loggers);
    list.Build(false, kNow);
    ASSERT_EQ(list.GetCount(), 1);
    list.SetLoggers(nullptr);
    // Taking the loggers away empties the list at once, before the next Build, which must also
    // cope with having none.
    EXPECT_EQ(list.GetCount(), 0);
    list.Build(false, kNow);
    EXPECT_EQ(list.GetCount(), 0);
}

TEST(CountdownText, ShowsDaysOnlyWhenThereAreAny)
{
    // The first row is 93784 s, one day and 2:03:04. The number in brackets is the count passed
    // in, and a time of zero or less gives no text at all.
    const struct {
        qint64 seconds;
        int count;
        const char* text;
    } rows[] = {
        {86400 + 2 * 3600 + 3 * 60 + 4, 5, "1 Days 02:03:04  (5)"},
        {3600 + 2 * 60 + 3, 1, "01:02:03  (1)"},
        {59, 2, "00:00:59  (2)"},
        {12 * 86400, 3, "12 Days 00:00:00  (3)"},
        {0, 1, ""},
        {-90, 1, ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CountdownText(row.seconds, row.count), QString::fromLatin1(row.text)) << row.seconds;
}
