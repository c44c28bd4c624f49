/*
 * Checks the text tables and reports made from a set of loggers: temperatures, recording headers
 * and the two counter files. Each test fills the loggers of the fixture, writes into its temporary
 * folder and compares the file, split at line feeds, so a line keeps its "\r" and an empty piece
 * follows the last line end. The temperature and header tables go to a path given by the caller,
 * while the counter files find their place through the export folder in the settings and grow with
 * each run.
 */
#include "document/TextExports.h"

#include "FormatTestSupport.h"
#include "common/AppSettings.h"

namespace {

using namespace tw::document;
using tw::test::FormatTest;

const QByteArray kKey = "Mar 05 2009, 02:15:00PM";

class TextExports : public FormatTest
{
protected:
    // The counter writers take no path, so without this setting their files would not land in the
    // test's own folder.
    TextExports() { GetAppSettings()->exportFolder = QFile::encodeName(folder.path()); }

    // Only the two outer samples are set, which is enough to check the first and last rows of the
    // table. The end time carries 59 seconds to show that the table drops them: 13:05:59 is
    // printed as 01:05PM.
    void SetTemperatures(const QByteArray& id, float first, float last)
    {
        CTemperatureLog& log = Logger(id).temperatureLog;
        log.samples.front() = first;
        log.samples.back() = last;
        log.endTime = Time(9, 13, 5, 59);
    }
};

TEST_F(TextExports, TemperatureTableHasFixedColumns)
{
    // The loggers are added as 7, 1001, 20 but expected as 7, 20, 1001, the order of their
    // numbers; as plain text 1001 would come first.
    SetTemperatures("7", -1.5f, 24.94f);
    SetTemperatures("1001", 123456789.0f, 0.0f);
    SetTemperatures("20", -273.2f, 1.23456f);
    ASSERT_TRUE(WriteTemperatureTable(loggers, folder.filePath("temperatures.txt")));
    const QList<QByteArray> lines = folder.read("temperatures.txt").split('\n');
    // One heading, three end times, a blank line, two column heading rows, 6144 samples, a closing
    // blank line and the empty piece after the last line feed.
    ASSERT_EQ(lines.size(), 1 + 3 + 1 + 2 + 6144 + 1 + 1);
    EXPECT_EQ(lines[0], "End Times:\r");
    EXPECT_EQ(lines[1], "7 - Mar 09 2009, 01:05PM\r");
    EXPECT_EQ(lines[3], "1001 - Mar 09 2009, 01:05PM\r");
    EXPECT_EQ(lines[4], "\r");
    EXPECT_EQ(lines[5], "7          20         1001        \r");
    EXPECT_EQ(lines[6], "-----      -----      -----       \r");
    // A value too wide for its column goes in exponent form.
    EXPECT_EQ(lines[7], "-1.5000    -273.2000  1.235e+08   \r");
    EXPECT_EQ(lines[7 + 6143], "24.9400    1.2346     0.0000      \r");
    // Two columns of 11 characters and a last one of 12 make 34, plus the "\r". The wide value
    // 123456789 must not push a row out of line.
    for (int row = 5; row < 7 + 6144; ++row)
        ASSERT_EQ(lines[row].size(), 34 + 1) << row;
    EXPECT_EQ(lines[7 + 6144], "\r");
}

TEST_F(TextExports, HeaderItemsNamesValuesAndWidths)
{
    // The last argument, 3, gives the recording number and also the count value 3000000 used
    // further down.
    const auto recording = MakeRecording({1, 2}, 3);
    int width = -1;
    // Item 17 is the last one. Asking for 18 gives no text and sets the width to 0, which the
    // starting value of -1 makes visible.
    EXPECT_EQ(recording->FormatHeaderItems(18, "7", false, false, width, nullptr), std::nullopt);
    EXPECT_EQ(width, 0);
    settings.SetWord(230, "Logger ID");
    EXPECT_EQ(*recording->FormatHeaderItems(0, "7", true, false, width, nullptr), "Logger_ID");
    EXPECT_EQ(width, 3);
    EXPECT_EQ(*recording->FormatHeaderItems(0, "7", false, false, width, nullptr), "7");
    EXPECT_EQ(*recording->FormatHeaderItems(3, "7", false, true, width, nullptr), "Mar 05 2009, 02:15:00PM");
    EXPECT_EQ(width, 9);
    EXPECT_EQ(*recording->FormatHeaderItems(14, "7", true, false, width, nullptr), "Logger_Read_Sync_Time");
    EXPECT_EQ(width, 7);
    // Sync 5003, read sync 9000: a wrapped difference, one tick less.
    EXPECT_EQ(*recording->FormatHeaderItems(15, "7", false, false, width, nullptr), "4294963298");
    // Sync 5003 against the recording's own count value 3000000.
    EXPECT_EQ(*recording->FormatHeaderItems(16, "7", false, false, width, nullptr), "4291972298");
    // Without a reference recording the drift is given as zero; with one, the item must equal what
    // FormatClockDrift gives for the same pair.
    EXPECT_EQ(*recording->FormatHeaderItems(17, "7", false, true, width, nullptr), "0 - (0.0000 Seconds)");
    const auto reference = MakeRecording({1}, 1);
    EXPECT_EQ(*recording->FormatHeaderItems(17, "7", false, true, width, reference.get()),
              recording->FormatClockDrift(*reference));
}

TEST_F(TextExports, HeaderTableRowsOfItemsAtTheirColumns)
{
    settings.SetWord(230, "Logger ID");
    Logger("1002").SetRecording(kKey, MakeRecording({1, 2}, 2));
    Logger("1001").SetRecording(kKey, MakeRecording({1, 2, 3}, 1));
    // This logger has no recording under the key, so it gets no row: the file holds the heading,
    // two rows, a blank line and the empty piece after it.
    Logger("1003");
    ASSERT_TRUE(WriteRecordingHeaderTable(loggers, kKey, folder.filePath("headers.txt")));
    const QList<QByteArray> lines = folder.read("headers.txt").split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith("Logger_ID   Recording_Number        Count_Value         Software_Clock"));
    EXPECT_TRUE(lines[1].startsWith("1001        1                       1000000             "
                                    "Mar_05_2009,_02:15:00PM"));
    // Logger 1002 was added first but comes after 1001.
    EXPECT_TRUE(lines[2].startsWith("1002        2 "));
    EXPECT_TRUE(lines[2].contains(" 0_-_(0.0000_Seconds)"));
    // Equal lengths show that the last column is padded too.
    EXPECT_EQ(lines[1].size(), lines[0].size());
    EXPECT_EQ(lines[3], "\r");
}

TEST_F(TextExports, CounterFilesAreAppendedPerRun)
{
    // Only logger 1002 gets clock stamps. Logger 1001 keeps its defaults, which are written as
    // counter 0 and Jan 01 2000, 12:00:00AM.
    Logger("1002").header.stamps = CClockSyncRecord(11, Time(1, 1, 0), 22, Time(2, 13, 30), 0, QDateTime());
    Logger("1001").SetRecording(kKey, MakeRecording({1}, 4));
    Logger("1001").SetRecording("Jan 01 2001, 01:00:00AM", MakeRecording({1}, 5));
    ASSERT_TRUE(WriteLoggerCounterTable(loggers));
    ASSERT_TRUE(WriteLoggerCounterTable(loggers));
    // One run makes one line with five fields for each logger, every field closed by a semicolon.
    // The heading names the five fields once and is not repeated by the second run.
    const QByteArray line = "1001;0;Jan 01 2000, 12:00:00AM;0;Jan 01 2000, 12:00:00AM;"
                            "1002;11;Mar 01 2009, 01:00:00AM;22;Mar 02 2009, 01:30:00PM;\r\n";
    EXPECT_EQ(folder.read(kLoggerCounterFileName),
              "Logger_ID;Sync_Counter;Sync_Time;Sync_Read_Counter;Sync_Read_Time\r\n" + line + line);

    ASSERT_TRUE(WriteCounterReport(loggers));
    // The report lists the recordings of a logger with January 2001 before March 2009, though they
    // were added the other way round. Each key is followed by the count value, 5000000 for
    // recording 5.
    const QByteArray report = "Logger ID: 1001\r\nSync Counter: 0\r\nSync Time: Jan 01 2000, 12:00:00AM\r\n"
                              "Sync Read Counter: 0\r\nSync Read Time: Jan 01 2000, 12:00:00AM\r\n"
                              "Jan 01 2001, 01:00:00AM 5000000\r\nMar 05 2009, 02:15:00PM 4000000\r\n\r\n"
                              "Logger ID: 1002\r\nSync Counter: 11\r\nSync Time: Mar 01 2009, 01:00:00AM\r\n"
                              "Sync Read Counter: 22\r\nSync Read Time: Mar 02 2009, 01:30:00PM\r\n\r\n";
    EXPECT_EQ(folder.read(kCounterReportFileName), report);
    ASSERT_TRUE(WriteCounterReport(loggers));
    EXPECT_EQ(folder.read(kCounterReportFileName), report + report);
}

TEST_F(TextExports, AskedFileNamesGetTheirExtension)
{
    // The two answers are used up in order: a name without an extension for the first export, and
    // no name for the second, which then returns false.
    messages.expectFileChoice(tw::ui::FileRequest::SaveFile, folder.filePath("temperatures"));
    messages.expectFileChoice(tw::ui::FileRequest::SaveFile, QString());
    EXPECT_TRUE(ExportTemperatureTable(loggers, QString()));
    EXPECT_TRUE(QFile::exists(folder.filePath("temperatures.txt")));
    EXPECT_FALSE(ExportRecordingHeaders(loggers, kKey, QString()));
}

TEST_F(TextExports, FailuresOfChosenFilesAreReportedAndOfCounterFilesNot)
{
    // One message is expected for three failed writes: the two counter writers report theirs by
    // the return value alone.
    messages.expectMessage("Cannot write the file");
    EXPECT_FALSE(WriteTemperatureTable(loggers, folder.filePath("none/t.txt")));
    GetAppSettings()->exportFolder = QFile::encodeName(folder.filePath("none"));
    EXPECT_FALSE(WriteLoggerCounterTable(loggers));
    EXPECT_FALSE(WriteCounterReport(loggers));
}

}
