/*
 * Checks the text that CTextFileWriter produces and that CTextFileReader gets the same values back
 * from it. Simple key and value lines come first, then the replacing of an existing file, then the
 * header of a recording as exact bytes and as a round trip. The writer must be gone before its
 * file is read, so each one lives in a block of its own. The last test feeds the reader a header
 * made by hand to show what it relies on.
 */
#include "document/TextFileReader.h"
#include "document/TextFileWriter.h"

#include "document/Recording.h"
#include "fixtures/TempFolder.h"

#include <gtest/gtest.h>

namespace {

using tw::test::TempFolder;

TEST(TextFileWriter, KeyValueLinesEndWithCrLf)
{
    TempFolder folder;
    const QString path = folder.filePath("values.txt");
    {
        CTextFileWriter writer(path);
        ASSERT_TRUE(writer.IsOpen());
        // The type of the value decides how it is written: as qint16 this is -1, while the same
        // bits as quint16 would be 65535.
        writer.WriteKeyValue("Signed", qint16 {-1});
        writer.WriteKeyValue("Short", quint16 {65535});
        writer.WriteKeyValue("Long", quint32 {4294967295u});
        writer.WriteKeyValue("Text", QByteArray("Mar 05 2009"));
    }
    EXPECT_EQ(folder.read("values.txt"),
              "Signed=-1\r\nShort=65535\r\nLong=4294967295\r\nText=Mar 05 2009\r\n");

    // A value written as minus one comes back as minus one.
    CTextFileReader reader(path);
    qint16 value = 0;
    // A match leaves the reader just behind the equals sign, where the number starts.
    ASSERT_TRUE(reader.ExpectText("Signed="));
    ASSERT_TRUE(reader.ReadShort(value));
    EXPECT_EQ(value, -1);
}

TEST(TextFileWriter, ACreatedFileReplacesTheOldOne)
{
    TempFolder folder;
    const QString path = folder.filePath("log.txt");
    folder.write("log.txt", "one\r\n");
    {
        CTextFileWriter creating(path);
        ASSERT_TRUE(creating.IsOpen());
        // The line feed in the text is written as "\r\n", and the old line "one" is gone because
        // the file is replaced, not added to.
        creating.WriteLine("two\n");
    }
    EXPECT_EQ(folder.read("log.txt"), "two\r\n");
}

// Builds a recording whose header values all differ, so that two fields swapped in writing or
// reading would show. The count value 4000000000 is above 2147483647, the greatest signed 32-bit
// number, and would turn negative if it were handled as one. The third stamp is left at 0 and a
// null time, which lets the test see that the reader fills it.
CRecording sampleRecording()
{
    CRecordingParams params;
    params.recordingNumber = 200;
    params.countValue = 4000000000u;
    params.softwareClockStart = CDataConvert::MakeLocalTime(2009, 3, 5, 14, 15, 0);
    params.rtcStart = CDataConvert::MakeLocalTime(2009, 3, 5, 14, 15, 2);
    // Two seconds after the software clock, so the two start times cannot be mistaken for each
    // other.
    params.recordingSamples = 3;
    params.notchFilter = 2;
    params.lowPassFilter = 9;
    params.sampleFrequency = 4800;
    // The greatest value that fits in eight bits, which would come back as -1 from a signed byte.
    params.firstStageGain = 255;
    params.secondStageGain = 17;
    const CClockSyncRecord stamps(123456, CDataConvert::MakeLocalTime(2009, 3, 4, 0, 5, 0), 654321,
                                  CDataConvert::MakeLocalTime(2009, 3, 6, 11, 0, 59), 0, QDateTime());
    const qint16 samples[] = {-1, 0, 1};
    return CRecording(samples, params, stamps);
}

TEST(TextFileWriter, RecordingHeaderIsWrittenAndReadBack)
{
    TempFolder folder;
    const QString path = folder.filePath("header.txt");
    const CRecording written = sampleRecording();
    {
        CTextFileWriter writer(path);
        writer.WriteRecordingHeader(written);
    }
    // The full text is compared because the order of the lines is part of the format: the reader
    // places values by it. The times also cover the 12-hour clock: 0:05 is written as 12:05:00AM
    // and 14:15 as 02:15:00PM.
    EXPECT_EQ(folder.read("header.txt"),
              "Recording Number=200\r\n"
              "Count Value=4000000000\r\n"
              "Software Clock Start Record Time=Mar 05 2009, 02:15:00PM\r\n"
              "RTC Start Recording Time=Mar 05 2009, 02:15:02PM\r\n"
              "Recording Samples=3\r\n"
              "Notch Filter=2\r\n"
              "Low Pass Filter=9\r\n"
              "Sample Frequency=4800\r\n"
              "First Stage Gain=255\r\n"
              "Second Stage Gain=17\r\n"
              "Logger Sync Counter=123456\r\n"
              "Logger Sync Time=Mar 04 2009, 12:05:00AM\r\n"
              "Logger Read Sync Counter=654321\r\n"
              "Logger Read Sync Time=Mar 06 2009, 11:00:59AM\r\n");

    CTextFileReader reader(path);
    CRecording read;
    ASSERT_TRUE(reader.ReadRecordingHeader(read));
    const CRecordingParams& params = read.params;
    EXPECT_EQ(params.recordingNumber, 200);
    EXPECT_EQ(params.countValue, 4000000000u);
    // Times are written in whole seconds, and the sample times have no smaller part, so they come
    // back equal.
    EXPECT_EQ(params.softwareClockStart, written.params.softwareClockStart);
    EXPECT_EQ(params.rtcStart, written.params.rtcStart);
    EXPECT_EQ(params.recordingSamples, 3u);
    EXPECT_EQ(params.notchFilter, 2);
    EXPECT_EQ(params.lowPassFilter, 9);
    EXPECT_EQ(params.sampleFrequency, 4800);
    EXPECT_EQ(params.firstStageGain, 255);
    EXPECT_EQ(params.secondStageGain, 17);
    EXPECT_EQ(read.stamps.syncCounter, 123456u);
    EXPECT_EQ(read.stamps.syncTime, written.stamps.syncTime);
    EXPECT_EQ(read.stamps.readSyncCounter, 654321u);
    EXPECT_EQ(read.stamps.readSyncTime, written.stamps.readSyncTime);
    // The recording's own count and start become the clock record's third stamp.
    EXPECT_EQ(read.stamps.thirdCounter, 4000000000u);
    EXPECT_EQ(read.stamps.thirdTime, written.params.softwareClockStart);
}

// Gives the reader a header whose keys are nearly all misspelt, and expects the values to land in
// the right fields all the same. Anyone who adds, drops or moves a header line therefore changes
// what older files mean to the reader.
TEST(TextFileWriter, HeaderIsReadByTheOrderOfItsLines)
{
    TempFolder folder;
    QByteArray text;
    // The entries stand in the order of the header lines and pair up with the keys by index, so
    // both arrays need 14 entries for the loop below.
    const char* values[] = {"7", "1", "Jan 01 2001, 01:00:00AM", "Jan 01 2001, 01:00:00AM", "5", "0", "0",
                            "2400", "0", "0", "2", "Jan 01 2001, 01:00:00AM", "3", "Jan 01 2001, 01:00:00AM"};
    // Keys misspelt at the same length still place each value by its line.
    const char* keys[] = {"Recordinq Number", "Count Valve", "Software Clock Start Record Tine",
                          "RTC Start Recording Tine", "Recordinq Samples", "Notch Fitter", "Low Pass Fitter",
                          "Sample Frequencv", "First Stage Gair", "Second Stage Gair", "Logger Svnc Counter",
                          "Logger Svnc Time", "Logger Read Svnc Counter", "Logger Read Svnc Time"};
    for (int i = 0; i < 14; ++i)
        text += QByteArray(keys[i]) + '=' + values[i] + "\n";
    folder.write("header.txt", text);
    CTextFileReader reader(folder.filePath("header.txt"));
    CRecording read;
    ASSERT_TRUE(reader.ReadRecordingHeader(read));
    EXPECT_EQ(read.params.recordingNumber, 7);
    // The header announces 5 samples though none follow; reading the header does not depend on
    // them.
    EXPECT_EQ(read.params.recordingSamples, 5u);
    EXPECT_EQ(read.params.sampleFrequency, 2400);
    // The sync counter is the eleventh line and the read sync counter the thirteenth, each
    // followed by its time.
    EXPECT_EQ(read.stamps.syncCounter, 2u);
    EXPECT_EQ(read.stamps.readSyncCounter, 3u);
    EXPECT_EQ(read.stamps.readSyncTime, CDataConvert::MakeLocalTime(2001, 1, 1, 1, 0, 0));
}

}
