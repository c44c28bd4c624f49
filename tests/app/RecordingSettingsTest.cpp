/*
 * Checks the conversions between what a user enters for a recording and the entries a logger's
 * schedule holds, and then the requests that carry them. RecordingSettings handles one recording:
 * its duration text, start time and codes. ScheduleChange starts from a copy of the whole
 * schedule, takes settings for one entry or a series, and BuildRequest names the changed entries
 * while sending all of them.
 */
#include "app/RecordingSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(RecordingSettings, DurationReadoutOnlyForValuesTheLoggersAccept)
{
    struct Row {
        QString samples;
        QString frequency;
        QString shown;
    };
    // The duration is samples divided by frequency, as in 40000 / 4800 = 8.33. The rows sit on the
    // limits: 1354410 samples pass and one more does not, 720 Hz passes and 719 does not. Text
    // that is not plain digits, such as "4e4", gives an empty readout too.
    const QList<Row> rows = {
        {"40000", "4800", "= 8.33 s"},
        {"1", "720", "= 0.00 s"},
        {"1354410", "5500", "= 246.26 s"},
        {"0", "4800", ""},
        {"1354411", "4800", ""},
        {"40000", "719", ""},
        {"40000", "6000", ""},
        {"", "4800", ""},
        {"4e4", "4800", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(RecordingSettings::DurationText(row.samples, row.frequency, "s"), row.shown)
            << row.samples.toStdString() << " / " << row.frequency.toStdString();
}

TEST(RecordingSettings, StartsMoveUpToTheNextWholeFourSeconds)
{
    const QDate day(2026, 12, 31);
    // A time already on the grid still moves on, so 10:15:00 becomes 10:15:04. The last row
    // carries over midnight into the next day, month and year.
    const QList<std::pair<QTime, QDateTime>> rows = {
        {QTime(10, 15, 56), CDataConvert::MakeLocalTime(2026, 12, 31, 10, 16, 0)},
        {QTime(10, 15, 0), CDataConvert::MakeLocalTime(2026, 12, 31, 10, 15, 4)},
        {QTime(10, 15, 3), CDataConvert::MakeLocalTime(2026, 12, 31, 10, 15, 4)},
        {QTime(23, 59, 58), CDataConvert::MakeLocalTime(2027, 1, 1, 0, 0, 0)},
    };
    for (const auto& [time, expected] : rows)
        EXPECT_EQ(RecordingSettings::NextStartOnGrid(day, time), expected) << time.toString().toStdString();
}

TEST(RecordingSettings, EntriesConvertBothWaysAndZeroCodesShowZeroHertz)
{
    ScheduleEntry entry;
    // Both codes are divisors: 1843200 / 384 = 4800 Hz and 18432 / 9 = 2048 Hz. An empty entry
    // holds zeros there, which must read as 0 Hz and not be divided by.
    entry.divisor = 384;
    entry.lowPassCode = 9;
    entry.samples = 1234;
    entry.notchCode = CDataConvert::NotchHzToCode(60);
    const RecordingSettings settings = RecordingSettings::FromEntry(entry);
    EXPECT_EQ(settings.sampleFrequency, 4800);
    EXPECT_EQ(settings.lowPassFrequency, 2048);
    EXPECT_EQ(settings.notchFrequency, 60);
    const ScheduleEntry back = settings.ToEntry();
    EXPECT_EQ(back.divisor, 384);
    EXPECT_EQ(back.lowPassCode, 9);
    EXPECT_EQ(back.samples, 1234u);
    const RecordingSettings zero = RecordingSettings::FromEntry(ScheduleEntry());
    EXPECT_EQ(zero.sampleFrequency, 0);
    EXPECT_EQ(zero.lowPassFrequency, 0);
}

TEST(RecordingSettings, NotchTextsAndUnknownTextsKeepTheValue)
{
    EXPECT_EQ(RecordingSettings::NotchTexts(), (QList<QString>{"50Hz", "60Hz"}));
    EXPECT_EQ(RecordingSettings::NotchFromText("60Hz", 50), 60);
    EXPECT_EQ(RecordingSettings::NotchFromText("", 55), 55);
}

TEST(ScheduleChange, OneEntryIsSentWithTheRestOfTheScheduleAsItWas)
{
    std::array<ScheduleEntry, CLoggerHeader::kScheduleEntries> schedule {};
    // Marks an entry that is never set below, to show that it reaches the request unchanged.
    schedule[3].samples = 77;
    ScheduleChange change(schedule);
    RecordingSettings settings;
    settings.samples = 500;
    settings.sampleFrequency = 4800;
    settings.startTime = CDataConvert::MakeLocalTime(2027, 1, 1, 0, 0, 4);
    // Entries count from 0, so 31 is the last valid index and 32 is refused.
    EXPECT_FALSE(change.SetEntry(32, settings));
    EXPECT_FALSE(change.SetEntry(-1, settings));
    EXPECT_TRUE(change.SetEntry(31, settings));
    const CLoggerRequest request = change.BuildRequest();
    EXPECT_EQ(request.requestType, 5);
    EXPECT_EQ(request.parameters, QList<qint16>{31});
    EXPECT_EQ(request.header.schedule[31].samples, 500u);
    EXPECT_EQ(request.header.schedule[3].samples, 77u);
    EXPECT_TRUE(request.header.siteText.isEmpty()) << "nothing but the schedule goes out";
}

TEST(ScheduleChange, ASeriesStepsItsStartsAndIsRefusedWholeWhenItLeavesTheSlots)
{
    ScheduleChange change(std::array<ScheduleEntry, CLoggerHeader::kScheduleEntries> {});
    RecordingSettings settings;
    settings.samples = 100;
    settings.sampleFrequency = 2400;
    settings.startTime = CDataConvert::MakeLocalTime(2027, 5, 1, 22, 0, 4);
    // Slots count from 1 but entries from 0, so slot 30 is entry 29. With 90 minutes between
    // starts the third recording begins 180 minutes after the first, at 01:00:04 the next day.
    EXPECT_TRUE(change.SetSeries(30, 3, 90, settings));
    EXPECT_EQ(change.entries, (QList<qint16>{29, 30, 31}));
    EXPECT_EQ(change.schedule[29].startTime, settings.startTime);
    EXPECT_EQ(change.schedule[31].startTime, settings.startTime.addSecs(180 * 60));
    // Slots 30 to 34, 33 alone, slot 0, no recordings: nothing is laid out.
    const struct {
        int firstSlot, count;
    } refused[] = {{30, 5}, {33, 1}, {0, 2}, {5, 0}};
    for (const auto& row : refused) {
        ScheduleChange none(std::array<ScheduleEntry, CLoggerHeader::kScheduleEntries> {});
        EXPECT_FALSE(none.SetSeries(row.firstSlot, row.count, 15, settings)) << row.firstSlot << "+" << row.count;
        EXPECT_TRUE(none.entries.isEmpty());
        // Entry 31 is the one that slots 30 to 34 would reach before running out, so an unset
        // start there shows the series was refused before anything was written.
        EXPECT_FALSE(none.schedule[31].startTime.isValid());
    }
    EXPECT_TRUE(ScheduleChange::SeriesFits(1, 32));
    EXPECT_FALSE(ScheduleChange::SeriesFits(2, 32));
}

}
