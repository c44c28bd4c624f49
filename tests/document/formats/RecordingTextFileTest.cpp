/*
 * Writes recordings to the text format, compares the bytes with literals and reads them back into
 * a second map. Other tests take a file the writer has just made, change a few bytes and check
 * whether the reader accepts or refuses it, so a change to the written form also touches the
 * literals and replacements here. The last tests import WAV files into the same kind of logger
 * map, where each channel becomes a logger's recording.
 */
#include "document/RecordingTextFile.h"

#include "FormatTestSupport.h"
#include "document/WaveFile.h"

namespace {

using namespace tw::document;
using tw::test::FormatTest;

// The text form of Time(5, 14, 15), which MakeRecording uses as the software clock start. It
// serves both as the key of a recording within its logger and as the "Recording time" line of the
// file, so the two must stay in step.
const QByteArray kKey = "Mar 05 2009, 02:15:00PM";

class RecordingTextFile : public FormatTest
{
protected:
    // Low pass filter, second stage gain, sync time and read sync counter are left to the literal
    // header text and to the test of unset times.
    void ExpectSameRecording(const CRecording& read, const CRecording& written)
    {
        EXPECT_EQ(read.GetSamples(), written.GetSamples());
        EXPECT_EQ(read.params.recordingNumber, written.params.recordingNumber);
        EXPECT_EQ(read.params.countValue, written.params.countValue);
        EXPECT_EQ(read.params.softwareClockStart, written.params.softwareClockStart);
        EXPECT_EQ(read.params.rtcStart, written.params.rtcStart);
        EXPECT_EQ(read.params.recordingSamples, written.params.recordingSamples);
        EXPECT_EQ(read.params.notchFilter, written.params.notchFilter);
        EXPECT_EQ(read.params.sampleFrequency, written.params.sampleFrequency);
        EXPECT_EQ(read.params.firstStageGain, written.params.firstStageGain);
        EXPECT_EQ(read.stamps.syncCounter, written.stamps.syncCounter);
        EXPECT_EQ(read.stamps.readSyncTime, written.stamps.readSyncTime);
        EXPECT_EQ(read.stamps.thirdCounter, written.stamps.thirdCounter);
    }

    QString Path() const { return folder.filePath("job.twr"); }
};

// The header block MakeRecording leads to with three samples and seed 1. Hours run on a 12-hour
// clock, so the sync time of 0:05 appears as 12:05:00AM.
const char kHeaderOf1001[] = "Recording Number=1\r\n"
                             "Count Value=1000000\r\n"
                             "Software Clock Start Record Time=Mar 05 2009, 02:15:00PM\r\n"
                             "RTC Start Recording Time=Mar 05 2009, 02:15:01PM\r\n"
                             "Recording Samples=3\r\n"
                             "Notch Filter=2\r\n"
                             "Low Pass Filter=9\r\n"
                             "Sample Frequency=4800\r\n"
                             "First Stage Gain=101\r\n"
                             "Second Stage Gain=17\r\n"
                             "Logger Sync Counter=5001\r\n"
                             "Logger Sync Time=Mar 04 2009, 12:05:00AM\r\n"
                             "Logger Read Sync Counter=9000\r\n"
                             "Logger Read Sync Time=Mar 06 2009, 11:00:59AM\r\n";

TEST_F(RecordingTextFile, WrittenByteForByteAndReadBackEqual)
{
    // The samples include both ends of the qint16 range, so a narrowing or a lost sign on the way
    // through text would show.
    const auto first = MakeRecording({-1, 0, -32768}, 1);
    const auto second = MakeRecording({32767, -5}, 2);  // shorter: 0 where it has no sample
    // 1002 is stored before 1001, yet the file must list 1001 first: the order does not follow
    // insertion.
    Logger("1002").SetRecording(kKey, second);
    Logger("1001").SetRecording(kKey, first);
    Logger("1003");  // holds no recording under the key
    ASSERT_TRUE(WriteRecordingFile(loggers, kKey, Path()));

    const QByteArray text = folder.read("job.twr");
    const QByteArray start = "[FileType]\r\nTidewhirl Recording File (ASCII)\r\n\r\n[Version]\r\n3\r\n\r\n"
                             "[Logger Headers]\r\nLogger ID=1001\r\n"
        + QByteArray(kHeaderOf1001) + "\r\n\r\nLogger ID=1002\r\n";
    EXPECT_TRUE(text.startsWith(start)) << text.constData();
    // The data has one column per logger, in the order of the names line, and a tab after each
    // value, the last one included. The third row fills the column of 1002 with 0, as its
    // recording has two samples.
    const QByteArray end = "\r\n\r\n[Parameters]\r\nRecording time=Mar 05 2009, 02:15:00PM\r\n"
                           "Number of samples=3\r\nSample Frequency=4800\r\n\r\n[Data]\r\n1001,1002\r\n"
                           "-1\t32767\t\r\n0\t-5\t\r\n-32768\t0\t\r\n";
    EXPECT_TRUE(text.endsWith(end)) << text.constData();

    CLoggerMap reread;
    ASSERT_EQ(ReadRecordingFile(reread, Path()), RecordingImport::Imported);
    // Logger 1003 had nothing under the key, so it is neither written nor created on reading.
    EXPECT_EQ(reread.GetCount(), 2);
    ExpectSameRecording(*reread.FindLogger("1001")->GetRecording(kKey), *first);
    // The shorter recording keeps its own length: no sample past its count.
    ExpectSameRecording(*reread.FindLogger("1002")->GetRecording(kKey), *second);
}

TEST_F(RecordingTextFile, TimesThatCannotBeShownAreWrittenAsNotSetAndReadBackSo)
{
    // A recording imported from a WAV file has no clock stamps.
    auto recording = MakeRecording({4, -4}, 1);
    CRecordingParams params = recording->params;
    params.rtcStart = QDateTime();
    // Both counters are set while their times are not, so the test can tell a lost time from a
    // lost stamp: 77 and 88 must come back.
    const CClockSyncRecord stamps(77, QDateTime(), 88, QDateTime(), 0, QDateTime());
    Logger("1001").SetRecording(kKey, std::make_shared<CRecording>(recording->GetSamples(), params, stamps));
    ASSERT_TRUE(WriteRecordingFile(loggers, kKey, Path()));
    const QByteArray text = folder.read("job.twr");
    // An unset time still takes up its line, with a text in place of the date.
    EXPECT_TRUE(text.contains("RTC Start Recording Time=Not set\r\n")) << text.constData();
    EXPECT_TRUE(text.contains("Logger Sync Time=Not set\r\n")) << text.constData();

    CLoggerMap reread;
    ASSERT_EQ(ReadRecordingFile(reread, Path()), RecordingImport::Imported);
    const CRecording& read = *reread.FindLogger("1001")->GetRecording(kKey);
    EXPECT_FALSE(read.params.rtcStart.isValid());
    EXPECT_FALSE(read.stamps.syncTime.isValid());
    EXPECT_FALSE(read.stamps.readSyncTime.isValid());
    // Every field after the unset times is still where it belongs.
    EXPECT_EQ(read.params.recordingSamples, 2u);
    EXPECT_EQ(read.params.sampleFrequency, 4800);
    EXPECT_EQ(read.stamps.syncCounter, 77u);
    EXPECT_EQ(read.stamps.readSyncCounter, 88u);
    EXPECT_EQ(read.GetSamples(), (std::vector<qint16>{4, -4}));
}

TEST_F(RecordingTextFile, NothingIsWrittenWithoutTheKey)
{
    // The job is not empty, but its one recording lies under another key. The writer must return
    // false before it creates the file.
    Logger("1001").SetRecording("Jan 01 2001, 01:00:00AM", MakeRecording({1}, 1));
    EXPECT_FALSE(WriteRecordingFile(loggers, kKey, Path()));
    EXPECT_FALSE(QFile::exists(Path()));
}

TEST_F(RecordingTextFile, AFileThatCannotBeWrittenIsReported)
{
    Logger("1001").SetRecording(kKey, MakeRecording({1}, 1));
    // The box has to be scripted before the call that shows it. The write fails because the
    // folders in the path do not exist.
    messages.expectMessage("Cannot write the file");
    EXPECT_FALSE(WriteRecordingFile(loggers, kKey, folder.filePath("no/such/folder/job.twr")));
    EXPECT_EQ(messages.shown().value(0).caption, "Tidewhirl Error");
}

TEST_F(RecordingTextFile, ReadingReplacesAndCreatesLoggersAndIgnoresExtraNames)
{
    Logger("1001").SetRecording(kKey, MakeRecording({1, 2, 3}, 1));
    ASSERT_TRUE(WriteRecordingFile(loggers, kKey, Path()));
    QByteArray text = folder.read("job.twr");
    // The data line names the logger under a new ID (with leading zeros and
    // a capital extension on the file) and one more logger without a block.
    text.replace("[Data]\r\n1001\r\n", "[Data]\r\n02002,3003\r\n");
    folder.write("JOB.TWR", text);

    // The logger already has four samples under the same key. Getting exactly 1, 2, 3 afterwards
    // shows that the recording was replaced, not merged. It also shows that the name on the data
    // line decides, since the header block still says 1001.
    Logger("2002").SetRecording(kKey, MakeRecording({9, 9, 9, 9}, 4));
    ASSERT_EQ(ReadRecordingFile(loggers, folder.filePath("JOB.TWR")), RecordingImport::Imported);
    EXPECT_EQ(loggers.FindLogger("2002")->GetRecording(kKey)->GetSamples(), (std::vector<qint16> {1, 2, 3}));
    // A name with no header block behind it creates no logger.
    EXPECT_EQ(loggers.FindLogger("3003"), nullptr);
}

// Blanks after a comma are no part of a name: "01002" with a blank before it
// is logger 1002, and so is "0\t1002", whose blank would lead the name once
// its zero is dropped. The file written from what was read reads back with
// the same loggers.
TEST_F(RecordingTextFile, BlanksAroundANameOnTheDataLineBelongToNoLogger)
{
    Logger("1001").SetRecording(kKey, MakeRecording({1, 2, 3}, 1));
    Logger("1002").SetRecording(kKey, MakeRecording({4, 5, 6}, 2));
    ASSERT_TRUE(WriteRecordingFile(loggers, kKey, Path()));
    const QByteArray written = folder.read("job.twr");
    // Zeros and blanks are dropped from the front together: "0 \r1001" loses its zero, the space
    // and the carriage return, and "00 1002" both zeros and the space. A lone carriage return is
    // thus a blank here and does not end the line.
    for (const QByteArray names : {"1001, 01002 ", "1001,0\t1002", "0 \r1001,00 1002"}) {
        SCOPED_TRACE(names.toStdString());
        // Each pass starts from the untouched text, because job.twr is overwritten twice within
        // the loop.
        QByteArray text = written;
        text.replace("[Data]\r\n1001,1002\r\n", "[Data]\r\n" + names + "\r\n");
        folder.write("job.twr", text);

        CLoggerMap read;
        ASSERT_EQ(ReadRecordingFile(read, Path()), RecordingImport::Imported);
        EXPECT_EQ(read.GetStoredIds(), (QList<QByteArray> {"1001", "1002"}));
        ASSERT_TRUE(WriteRecordingFile(read, kKey, Path()));
        CLoggerMap again;
        ASSERT_EQ(ReadRecordingFile(again, Path()), RecordingImport::Imported);
        EXPECT_EQ(again.GetStoredIds(), read.GetStoredIds());
    }
}

TEST_F(RecordingTextFile, ShortFileEndsTheSamplesAndVersionIsComparedAsANumber)
{
    Logger("1001").SetRecording(kKey, MakeRecording({1, 2, 3}, 1));
    ASSERT_TRUE(WriteRecordingFile(loggers, kKey, Path()));
    QByteArray text = folder.read("job.twr");
    text.replace("[Version]\r\n3\r\n", "[Version]\r\n3.0\r\n");
    // Cuts the last row, four bytes, while the header still promises three samples. The reader
    // must stop at the two rows it finds and not fill up with zeros or refuse the file.
    text.chop(QByteArray("3\t\r\n").size());
    folder.write("short.twr", text);
    CLoggerMap reread;
    ASSERT_EQ(ReadRecordingFile(reread, folder.filePath("short.twr")), RecordingImport::Imported);
    EXPECT_EQ(reread.FindLogger("1001")->GetRecording(kKey)->GetSamples(), (std::vector<qint16> {1, 2}));
}

TEST_F(RecordingTextFile, ALongDataLineNamesEveryLogger)
{
    // 250 five-digit IDs make a data line of about 1500 characters.
    for (int i = 0; i < 250; ++i)
        Logger(QByteArray::number(10000 + i)).SetRecording(kKey, MakeRecording({qint16(i), qint16(-i)}, 1));
    ASSERT_TRUE(WriteRecordingFile(loggers, kKey, Path()));
    CLoggerMap reread;
    ASSERT_EQ(ReadRecordingFile(reread, Path()), RecordingImport::Imported);
    ASSERT_EQ(reread.GetCount(), 250);
    // Each logger has samples of its own, 7 and -7 for 10007, so a name lost or shifted on the
    // long line would put the wrong column under an ID.
    for (int i = 0; i < 250; ++i) {
        const CLoggerData* logger = reread.FindLogger(QByteArray::number(10000 + i));
        ASSERT_NE(logger, nullptr) << i;
        EXPECT_EQ(logger->GetRecording(kKey)->GetSamples(), (std::vector<qint16> {qint16(i), qint16(-i)})) << i;
    }
}

// One way to spoil a good file: the text `from` is replaced by `to`. The name becomes part of the
// test's name, so it must be unique and made of letters, digits or underscores.
struct BrokenCase
{
    const char* name;
    const char* from;
    const char* to;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BrokenRecordingFile : public RecordingTextFile, public ::testing::WithParamInterface<BrokenCase>
{
};

TEST_P(BrokenRecordingFile, IsReportedAndLeavesTheJobAlone)
{
    Logger("1001").SetRecording(kKey, MakeRecording({1, 2, 3}, 1));
    ASSERT_TRUE(WriteRecordingFile(loggers, kKey, Path()));
    QByteArray text = folder.read("job.twr");
    // Without this check a `from` that no longer occurs in the written text would change nothing,
    // and the test would read an intact file.
    ASSERT_TRUE(text.contains(GetParam().from));
    text.replace(GetParam().from, GetParam().to);
    folder.write("broken.twr", text);

    // Puts a different recording under the key, so that finding 7 after the failed read proves
    // that nothing from the file reached the job.
    Logger("1001").SetRecording(kKey, MakeRecording({7}, 1));
    messages.expectMessage("Not a recording file");
    EXPECT_EQ(ReadRecordingFile(loggers, folder.filePath("broken.twr")), RecordingImport::FormatError);
    EXPECT_EQ(loggers.FindLogger("1001")->GetRecording(kKey)->GetSamples(), std::vector<qint16> {7});
}

// Each case spoils one spot. Headings and field names are compared with case, so "[data]" and
// "Recording Time=" are refused. The sample frequency also stands in the logger's header block, so
// that case includes "[Data]" in its search text to hit only the line under the parameters.
INSTANTIATE_TEST_SUITE_P(
    Errors, BrokenRecordingFile,
    ::testing::Values(BrokenCase {"FileType", "[FileType]", "[File Type]"},
                      BrokenCase {"TypeText", "Recording File (ASCII)", "Topography File (ASCII)"},
                      BrokenCase {"Version", "[Version]\r\n3\r\n", "[Version]\r\n2\r\n"},
                      BrokenCase {"NegativeVersion", "[Version]\r\n3\r\n", "[Version]\r\n-3\r\n"},
                      BrokenCase {"LoggerHeaders", "[Logger Headers]", "[Logger Header]"},
                      BrokenCase {"Parameters", "[Parameters]", "[Parameter]"},
                      BrokenCase {"RecordingTime", "Recording time=", "Recording Time="},
                      BrokenCase {"NumberOfSamples", "Number of samples=", "Number of Samples="},
                      BrokenCase {"SampleFrequency", "\r\nSample Frequency=4800\r\n\r\n[Data]", "\r\n\r\n[Data]"},
                      BrokenCase {"Data", "[Data]", "[data]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RecordingTextFile, MissingFileIsReported)
{
    // A file that is not there has its own result and text, apart from those for a file with the
    // wrong contents.
    messages.expectMessage("Cannot open the file");
    EXPECT_EQ(ReadRecordingFile(loggers, folder.filePath("none.twr")), RecordingImport::NotOpened);
}

// Rises or falls from -15000 by `step` per sample. The remainder keeps the sign of the product, so
// a negative step goes below -15000: with -3 and 2000 samples the last value is -20997. The
// product must not fall below -17768, or the sample no longer fits a qint16.
std::vector<qint16> Ramp(int count, int step)
{
    std::vector<qint16> samples;
    for (int i = 0; i < count; ++i)
        samples.push_back(static_cast<qint16>((i * step) % 30000 - 15000));
    return samples;
}

// Imported recordings have no clock stamps: they line up by the firmware's
// start-up delay alone, so each keeps a usable length.
constexpr int kImportedSamples = 2000;

TEST_F(RecordingTextFile, WaveChannelsBecomeLoggersOnce)
{
    std::vector<qint16> frames;
    const std::vector<qint16> left = Ramp(kImportedSamples, 7);
    const std::vector<qint16> right = Ramp(kImportedSamples, -3);
    // A stereo file stores its channels interleaved, left then right in each frame.
    for (int i = 0; i < kImportedSamples; ++i) {
        frames.push_back(left[i]);
        frames.push_back(right[i]);
    }
    const QString stereo = folder.filePath("stereo.wav");
    // The second argument is the size in bytes: two channels of two bytes make 4 per frame, so
    // 8000 here and 4000 for the mono file. The differing sample rates later tell which file a
    // recording came from.
    ASSERT_TRUE(WriteWaveFile(stereo, kImportedSamples * 4, kImportedSamples, WaveFormat::Pcm16(2, 4801),
                              frames.data()));
    const QString mono = folder.filePath("mono.wav");
    ASSERT_TRUE(WriteWaveFile(mono, kImportedSamples * 2, kImportedSamples, WaveFormat::Pcm16(1, 2400), right.data()));

    // The imports share one fixed time and so one key, which is what makes the second file meet
    // the recording of the first.
    const QDateTime now = Time(7, 9, 30);
    const QByteArray key = CDataConvert::FormatDateText(now);
    ASSERT_TRUE(ImportWaveFile(loggers, mono, now));
    EXPECT_EQ(loggers.GetCount(), 1);
    ASSERT_TRUE(ImportWaveFile(loggers, stereo, now));
    // WavLog1 keeps its first recording; WavLog2 gets the second channel.
    const auto first = loggers.FindLogger("WavLog1")->GetRecording(key);
    // Both loggers end up with the samples of `right`, one from the mono file and one from the
    // second stereo channel. The rates 2400 and 4801 tell them apart; the left channel is not
    // stored, as WavLog1 is already taken under this key.
    EXPECT_EQ(first->GetSamples(), right);
    EXPECT_EQ(first->params.sampleFrequency, 2400);
    const auto second = loggers.FindLogger("WavLog2")->GetRecording(key);
    EXPECT_EQ(second->GetSamples(), right);
    EXPECT_EQ(second->params.sampleFrequency, 4801);
    EXPECT_EQ(second->params.recordingSamples, static_cast<quint32>(kImportedSamples));
    EXPECT_GT(second->commonUsableLength, 0u);
    // Recordings under one key share their usable length, even with different sample rates.
    EXPECT_EQ(second->commonUsableLength, first->commonUsableLength);
    EXPECT_FALSE(ImportWaveFile(loggers, stereo, now));  // nothing new to store
}

TEST_F(RecordingTextFile, UnreadableWaveIsReportedTwice)
{
    folder.write("bad.wav", "RIFX");
    // The fixture does not set this word, so the test supplies it. Two boxes follow in this order:
    // the reason from the WAV reader, then the general one that the file cannot be opened.
    settings.SetWord(830, "Not a 'RIFF' format");
    messages.expectMessage("Not a 'RIFF' format").expectMessage("Cannot open the file");
    EXPECT_FALSE(ImportWaveFile(loggers, folder.filePath("bad.wav")));
    // A failed import must not leave an empty logger behind.
    EXPECT_EQ(loggers.GetCount(), 0);
}


}
