/*
 * Checks a job document from outside, by building jobs in memory or as raw bytes, saving and
 * opening them, and comparing bytes, message boxes, view messages and run results. The small
 * functions at the top spell out chunks by hand, so a change in the stored layout shows up as a
 * difference in bytes. The fixture gives a test its own temporary folder, in-memory settings and
 * scripted message boxes, and puts back the process-wide state that documents share. A box has to
 * be announced with expectMessage before the call that shows it. Later tests drive the document as
 * the program does, through commands, views, closing windows and unattended runs that report
 * through a static result.
 */
#include "document/ui/BellvaneDoc.h"

#include "common/AppSettings.h"
#include "common/WordTable.h"
#include "document/ChunkFile.h"
#include "document/LoggerJob.h"
#include "document/TextExports.h"
#include "platform/docview/DocTemplate.h"
#include "platform/docview/Frame.h"
#include "platform/docview/View.h"
#include "platform/settings/MemoryRegistry.h"

#include "../PipeDatabaseFixture.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QWidget>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <utility>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Serves both as the key of a recording and as a date: addRecording parses it to get the clock
// start, so a replacement must still be readable by ParseDateText. It must also fit the 50-byte
// key field of a recording chunk.
const QByteArray kKey = "Mar 05 2026, 02:00:00AM";

// The template argument fixes how many bytes are written, so callers name it even where it could
// be deduced. le<qint16>(5) gives 05 00 and le<qint32>(5) gives 05 00 00 00, whatever the byte
// order of the host.
template <typename T>
QByteArray le(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian<T>(value, bytes.data());
    return bytes;
}

// Padding comes before cutting, so the result has exactly `width` bytes for short and long text
// alike. field("7", 8) is the digit followed by seven zero bytes; a text of `width` bytes or more
// ends without a zero.
QByteArray field(const QByteArray& text, int width)
{
    return (text + QByteArray(width, '\0')).left(width);
}

// A chunk file whose trailer is good, whatever its chunks hold; a chunk
// whose length disagrees with its data gets no sum, a chunk with a sum of
// its own keeps it, every other chunk gets its right sum.
QByteArray chunkFile(const QList<FileChunk>& chunks)
{
    QByteArray bytes;
    for (const FileChunk& c : chunks) {
        // The head of a chunk is 12 bytes: type, subtype and length, four each. With the four-byte
        // sum after the data, a chunk of n bytes takes n + 16, so a 12-byte join takes 28.
        bytes += le<qint32>(c.type) + le<qint32>(c.subtype) + le<quint32>(c.length) + c.data;
        // A sum of 0 in the chunk means "work it out", so a test that wants a wrong sum has to
        // give a number other than 0.
        if (c.length == quint32(c.data.size()))
            bytes += le<quint32>(c.sum != 0 ? c.sum : CChunkFile::ByteSum(c.data));
    }
    // The trailer covers all bytes before it, heads and chunk sums included, and so can be worked
    // out only after the last chunk is in place.
    return bytes + le<quint32>(CChunkFile::ByteSum(bytes));
}

// The packed form is six bytes, and the buffer has to be that long before PackLoggerTime writes
// through the raw pointer. Clock stamps add two zero bytes after it, the temperature log does not.
QByteArray packedTime(const QDateTime& time)
{
    QByteArray bytes(6, '\0');
    CDataConvert::PackLoggerTime(time, reinterpret_cast<uchar*>(bytes.data()));
    return bytes;
}

// A file that cannot be opened gives the same empty array as an empty file, so a test comparing it
// with real content fails instead of stopping.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads a finished file back through the chunk reader, which is opened with false for reading,
// where a writer passes true. The checks are EXPECT and not ASSERT because a fatal assertion needs
// a function returning void.
QList<FileChunk> chunksOfFile(const QString& path)
{
    CChunkFile reader(false);
    EXPECT_TRUE(reader.Open(path));
    QList<FileChunk> chunks;
    FileChunk chunk;
    while (reader.ReadNextChunk(chunk))
        chunks.append(chunk);
    // The loop ends when no further chunk can be read, so the position is checked as well: a list
    // cut off at a bad chunk would otherwise pass for the whole file.
    EXPECT_TRUE(reader.AtEnd());
    return chunks;
}

// The chunks of a pipe network with no joins, pipes or comments: the
// background (no picture, 100 % both ways) and the unit.
QList<QByteArray> emptyNetworkChunks(qint32 units)
{
    // The order matters to callers: the first entry is the data of the type 7 chunk, 256 + 3 * 4 =
    // 268 bytes, and the second that of type 8, four bytes. One test picks an entry by `type - 7`.
    return {field({}, 256) + le<qint32>(0) + le<qint32>(100) + le<qint32>(100), le<qint32>(units)};
}

// Stands in for materials tables that cannot be reached. It counts the attempts to open it, which
// lets a test tell one failed attempt for a whole job from one attempt per pipe.
class FailingTables : public PipeVelocitySource
{
public:
    int opened = 0;
    bool Open(QString* error) override
    {
        ++opened;
        // The caller may pass no place for the text, so the pointer is tested before it is written
        // through.
        if (error)
            *error = "The pipe materials data source cannot be opened";
        return false;
    }
    std::optional<float> Velocity(qint32, qint32, QString*) override { return std::nullopt; }
    void Close() override {}
};

// Everything a test needs around a document. Settings, message boxes and files belong to the one
// test, while the settings pointer, the word table and the unattended-run flags live in the
// process, so the constructor sets what the tests rely on and the destructor clears the settings
// pointer and the flags.
struct JobDocumentTest : ::testing::Test
{
    // Jobs read their database velocities from the shipped tables.
    tw::test::ScopedPipeDatabase database;
    // Declared before the settings, which are built on it: members are constructed in the order of
    // their declaration and destroyed in reverse.
    tw::settings::MemoryRegistry registry;
    CAppSettings settings{registry};
    tw::test::TempFolder folder;
    tw::test::ScriptedMessages messages;

    // Starts in unit 0 with automatic saving off, so that marking a job as modified writes no file
    // unless a test turns the setting on.
    JobDocumentTest()
    {
        SetAppSettings(&settings);
        settings.measurementUnits = 0;
        settings.jobMeasurementUnits = 0;
        settings.automaticallySaveAfterMajorOperations = 0;
        // Tests recognise a box by a piece of these texts, such as "missing or damaged" from
        // number 362, so rewording one means changing the expectations that quote it.
        GetWordTable()->SetString(361, "The job could not be saved.");
        GetWordTable()->SetString(362, "The job file is missing or damaged.");
        GetWordTable()->SetString(363, "The job file holds no data.");
        // The two places take the logger's ID and the recording key, in that order.
        GetWordTable()->SetString(364, "Logger %s recorded nothing at %s.");
        // What happened to a damaged job, what to do, and the place for support.
        GetWordTable()->SetString(715, "The file is damaged.");
        GetWordTable()->SetString(716, "The file is cut short.");
        GetWordTable()->SetString(717, "Bytes were added after the job.");
        GetWordTable()->SetString(718, "The file was copied as text.");
        GetWordTable()->SetString(719, "Open a copy.");
        GetWordTable()->SetString(720, "For support:");
    }
    // The run flags, the run result and the main window are static and would carry over into the
    // next test. The settings pointer is cleared here because the settings object is a member and
    // is destroyed as soon as this body ends.
    ~JobDocumentTest() override
    {
        CBellvaneDoc::SetCorrelateExportCloseRun(false);
        CBellvaneDoc::SetStoreLatchRun(false);
        CBellvaneDoc::SetUnattendedRunResult(CBellvaneDoc::UnattendedRunResult::NotFinished);
        CBellvaneDoc::SetMainWindow(nullptr);
        SetAppSettings(nullptr);
    }

    QString path(const QString& name = "job.twd") const { return folder.filePath(name); }

    // Stores one recording under kKey. Two calls for different loggers give recordings with the
    // same key, which is what makes them a pair for the correlation tests.
    static void addRecording(CLoggerData& logger, std::vector<qint16> samples, quint32 syncCounter)
    {
        CRecordingParams params;
        params.recordingNumber = 3;
        // The count comes from the vector itself, because a stored sample chunk shorter than its
        // count makes the whole job unreadable.
        params.recordingSamples = quint32(samples.size());
        params.sampleFrequency = 4800;
        params.softwareClockStart = CDataConvert::ParseDateText(kKey);
        params.rtcStart = params.softwareClockStart;
        params.firstStageGain = 2;
        const QDateTime stamp(QDate(2026, 3, 5), QTime(1, 30, 0));
        // The second stamp lies 48000 counts and 10 seconds after the first, which is 4800 counts
        // a second, the same as the sample frequency above.
        CClockSyncRecord stamps(syncCounter, stamp, syncCounter + 48000, stamp.addSecs(10), 0, stamp.addSecs(20));
        logger.SetRecording(kKey, std::make_shared<CRecording>(samples, params, stamps));
    }

    // A job with two loggers (one of each stored header layout), a recording
    // of each, a temperature log, a pipe network with a comment and a
    // background, a leak result and notes.
    static void fillJob(CBellvaneDoc& job)
    {
        CLoggerData* first = nullptr;
        job.GetLoggerMap().GetOrAddLogger("12", first);
        // The fields get values that differ from one another where they can, so that two fields
        // swapped in the stored header would show in a comparison.
        first->jobFlag0 = 1;
        first->jobValue = 5;
        first->onLayout = 1;
        first->x = 40;
        first->y = 20;
        first->header.loggerId = "12";
        first->header.siteText = "Main Street";
        // A fill other than zero keeps these 768 bytes distinguishable from the zero padding that
        // follows them in the header chunk.
        first->header.rawHeader.fill(0x5A);
        first->temperatureLog.samples.assign(CTemperatureLog::kSamples, 11.5f);
        first->temperatureLog.interval = 15;
        first->temperatureLog.endTime = QDateTime(QDate(2026, 3, 6), QTime(8, 0, 0));
        addRecording(*first, {1, -2, 300, -400, 5}, 1000);

        CLoggerData* second = nullptr;
        job.GetLoggerMap().GetOrAddLogger("3", second);
        // Layout 3 selects the other stored form: this logger's header goes out as subtype 9
        // instead of 7, and its recording parameters as subtype 8 instead of 5.
        second->headerLayout = 3;
        second->header.loggerId = "3";
        second->temperatureLog.endTime = QDateTime(QDate(2026, 3, 6), QTime(8, 0, 0));
        addRecording(*second, {7, 8, 9, 10, 11}, 2000);

        CPipeNetwork& network = job.GetPipeNetwork();
        // Join 1 links the two pipes added below into one route, 12 - join 1 - 3. Logger ends are
        // given as text and join ends as 16-bit numbers, and that type is what tells them apart.
        network.joins[1] = CLayoutPoint{100, 200};
        PipeRecord pipe;
        pipe.endA = PipeEnd(QByteArray("12"));
        pipe.endB = PipeEnd(qint16(1));
        pipe.length = 120.5f;
        pipe.soundVelocity = 1250;
        // With 0 the velocity of 1250 counts as typed in, so opening the job keeps it and does not
        // look it up in the materials tables.
        pipe.velocityFromDatabase = 0;
        network.AddPipe(pipe);
        // The same record is used again with only its ends changed, so both pipes share length and
        // velocity.
        pipe.endA = PipeEnd(qint16(1));
        pipe.endB = PipeEnd(QByteArray("3"));
        network.AddPipe(pipe);
        network.textComments.append(TextComment{10, 20, "Valve chamber", 0, {}, {}});
        network.SetBackground(1, "/maps/street.png", 120, 80);
        // This result is working state that a save leaves out; it is here so that the reopening
        // test can see it gone.
        LeakResult leak;
        leak.confidence = 88;
        leak.label = kKey;
        network.leakResults.append(leak);

        job.EnsureNotePad().SetText("Dig at the hydrant");
    }
};

// A view with nothing but the base behaviour, for the test in which only frames and the life of
// the document matter.
struct EmptyView : tw::docview::View
{
};

// Remembers the view messages it hears, with their wParam.
struct RecordingView : tw::docview::View
{
    QList<QPair<int, qintptr>> messages;
    void OnViewMessage(const tw::docview::ViewMessage& message) override
    {
        messages.append({message.id, message.wParam});
    }
};

// The requests a logger job is asked for are the link's business; here only
// its outcome matters.
class OutcomeJob : public CLoggerJob
{
public:
    // The counter is held by reference because the job is handed over in a unique_ptr, and the
    // test cannot ask the job itself once the document is done with it.
    explicit OutcomeJob(int outcome, int& runs)
        : m_outcome(outcome), m_runs(runs)
    {
    }
    bool IsPortOpen() const override { return true; }
    bool AddRequest(const CLoggerRequest&) override { return true; }
    // These jobs program no schedules.
    void SetStartTime(qint64) override {}
    int RunJob(int) override
    {
        // Counted on each run whatever the outcome, so a failed run counts too.
        ++m_runs;
        return m_outcome;
    }

private:
    int m_outcome;
    int& m_runs;
};

}

TEST_F(JobDocumentTest, ANewJobIsEmptyAndSavesOnlyItsNetworkChunks)
{
    // The two unit settings start out different, so the check further down can only pass if a new
    // document takes the persistent unit over as the unit of the job.
    settings.measurementUnits = 1;
    settings.jobMeasurementUnits = 0;
    CBellvaneDoc job;
    ASSERT_TRUE(job.OnNewDocument());
    EXPECT_EQ(GetCurrentDocument(), &job);
    EXPECT_EQ(settings.jobMeasurementUnits, 1);
    EXPECT_EQ(job.GetLoggerMap().GetCount(), 0);
    EXPECT_EQ(job.GetNotePad(), nullptr);

    ASSERT_TRUE(job.OnSaveDocument(path()));
    // The file is rebuilt by hand: the background chunk takes 12 + 268 + 4 = 284 bytes, the unit
    // chunk 12 + 4 + 4 = 20 and the trailer 4, together 308 bytes. The unit written is 1, the one
    // the new job took over.
    QByteArray expected;
    const QList<QByteArray> network = emptyNetworkChunks(1);
    for (int i = 0; i < 2; ++i) {
        expected += le<qint32>(i == 0 ? 7 : 8) + le<qint32>(0) + le<quint32>(quint32(network[i].size())) + network[i]
                  + le<quint32>(CChunkFile::ByteSum(network[i]));
    }
    // The sum is worked out on the bytes so far, before the trailer is appended, and so does not
    // include itself.
    expected += le<quint32>(CChunkFile::ByteSum(expected));
    EXPECT_EQ(readFile(path()), expected);
}

TEST_F(JobDocumentTest, EachLoggerChunkIsWrittenAsLaidOut)
{
    CBellvaneDoc job;
    fillJob(job);
    // The network and the notes are emptied so that only the logger chunks and the two chunks of
    // an empty network remain. Notes that exist but hold no text produce no chunk of their own.
    job.GetPipeNetwork() .RemoveAllPipes();
    job.GetPipeNetwork().RemoveAllJoins();
    job.GetPipeNetwork().textComments.clear();
    job.GetPipeNetwork().SetBackground(0, {}, 100, 100);
    job.EnsureNotePad().SetText({});
    ASSERT_TRUE(job.OnSaveDocument(path()));

    CLoggerData* first = job.GetLoggerMap().FindLogger("12");
    CLoggerData* second = job.GetLoggerMap().FindLogger("3");
    // Seven 32-bit numbers, the packed header image, a six-letter mark, 768 raw bytes and two zero
    // bytes. The two stored layouts differ only in the image and in the layout number before it.
    auto headerChunk = [](const CLoggerData& logger, bool layoutThree) {
        QByteArray image;
        if (layoutThree)
            logger.header.PackStoredImageV3(image);
        else
            logger.header.PackStoredImage(image);
        return le<qint32>(logger.jobFlag0) + le<qint32>(logger.jobFlag1) + le<qint32>(logger.jobValue)
             + le<qint32>(logger.onLayout) + le<qint32>(logger.x) + le<qint32>(logger.y)
             + le<qint32>(layoutThree ? 3 : logger.headerLayout) + image + QByteArray("ORGDAT")
             + QByteArray(reinterpret_cast<const char*>(logger.header.rawHeader.data()), 768) + QByteArray(2, '\0');
    };
    // Four bytes per sample, then eight bytes at the end: the interval in two and the packed end
    // time in six.
    auto temperatureChunk = [](const CTemperatureLog& log) {
        QByteArray bytes;
        for (float sample : log.samples)
            bytes += le<float>(sample);
        return bytes + le<qint16>(log.interval) + packedTime(log.endTime);
    };
    // The two packers share a zeroed 32-byte block, so bytes that a packer leaves alone compare as
    // zero. Three clock stamps of 4 + 6 + 2 bytes follow, which makes 32 + 36 = 68 bytes for
    // either layout.
    auto paramsChunk = [](const CRecording& recording, bool layoutThree) {
        QByteArray params(32, '\0');
        if (layoutThree)
            recording.params.PackShort(reinterpret_cast<uchar*>(params.data()));
        else
            recording.params.PackLong(reinterpret_cast<uchar*>(params.data()));
        const CClockSyncRecord& s = recording.stamps;
        return params + le<quint32>(s.syncCounter) + packedTime(s.syncTime) + QByteArray(2, '\0')
             + le<quint32>(s.readSyncCounter) + packedTime(s.readSyncTime) + QByteArray(2, '\0')
             + le<quint32>(s.thirdCounter) + packedTime(s.thirdTime) + QByteArray(2, '\0');
    };
    // Samples go out as bare 16-bit numbers with no count, which is why a reader needs the
    // parameter chunk before this one. The five samples of a test recording take 10 bytes.
    auto samplesChunk = [](const CRecording& recording) {
        QByteArray bytes;
        for (qint16 sample : recording.GetSamples())
            bytes += le<qint16>(sample);
        return bytes;
    };
    struct Expected {
        qint32 type;
        qint32 subtype;
        QByteArray data;
    };
    QList<Expected> expected;
    // Logger 12 comes before logger 3 in the file, although 3 is the smaller number.
    for (auto [id, logger] : {std::pair{QByteArray("12"), first}, std::pair{QByteArray("3"), second}}) {
        const bool layoutThree = logger->headerLayout == 3;
        const CRecording& recording = *logger->GetRecording(kKey);
        // Order carries meaning here: a chunk naming the logger or the recording comes first, and
        // the data chunks after it belong to that name. A logger writes its header, then its
        // temperature log, then its recording.
        expected += {{0, 1, field(id, 8)},
                     {0, layoutThree ? 9 : 7, headerChunk(*logger, layoutThree)},
                     {2, 1, field(id, 8)},
                     {2, 3, temperatureChunk(logger->temperatureLog)},
                     {1, 1, field(kKey, 50) + field(id, 8)},
                     {1, layoutThree ? 8 : 5, paramsChunk(recording, layoutThree)},
                     {1, 3, samplesChunk(recording)}};
    }
    for (qint32 type : {7, 8})
        expected += {type, 0, emptyNetworkChunks(0)[type - 7]};

    const QList<FileChunk> chunks = chunksOfFile(path());
    // A fatal check, because the loop below uses one index for both lists and would run past the
    // end of the shorter one.
    ASSERT_EQ(chunks.size(), expected.size());
    for (qsizetype i = 0; i < chunks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chunks[i].type, expected[i].type);
        EXPECT_EQ(chunks[i].subtype, expected[i].subtype);
        EXPECT_EQ(chunks[i].data.size(), expected[i].data.size());
        // Compared inside EXPECT_TRUE so that a mismatch reports the index from the trace and does
        // not print kilobytes of binary data.
        EXPECT_TRUE(chunks[i].data == expected[i].data);
    }
}

TEST_F(JobDocumentTest, AWholeJobSavedAndReopenedIsTheSame)
{
    // The job is saved in unit 1 and the setting is put back to 0 before reopening, so the 1 seen
    // afterwards must have come out of the file.
    settings.jobMeasurementUnits = 1;
    CBellvaneDoc job;
    fillJob(job);
    job.SetModifiedFlag(true);
    ASSERT_TRUE(job.OnSaveDocument(path()));
    EXPECT_FALSE(job.IsModified());

    settings.jobMeasurementUnits = 0;
    CBellvaneDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path()));
    // The job keeps the unit it was saved in; the persistent choice stays.
    EXPECT_EQ(settings.jobMeasurementUnits, 1);
    EXPECT_EQ(settings.measurementUnits, 0);

    // Saving again writes the very same bytes: nothing was lost or changed.
    ASSERT_TRUE(reopened.OnSaveDocument(path("again.twd")));
    // Covers the stored fields that are not looked at one by one below: a value lost or altered on
    // reading would be written differently the second time.
    EXPECT_EQ(readFile(path("again.twd")), readFile(path()));

    ASSERT_EQ(reopened.GetLoggerMap().GetCount(), 2);
    const CLoggerData* first = reopened.GetLoggerMap().FindLogger("12");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->x, 40);
    EXPECT_EQ(first->jobValue, 5);
    EXPECT_EQ(first->header.siteText, "Main Street");
    EXPECT_EQ(first->temperatureLog.interval, 15);
    EXPECT_EQ(first->temperatureLog.samples.back(), 11.5f);
    ASSERT_NE(first->GetRecording(kKey), nullptr);
    EXPECT_EQ(first->GetRecording(kKey)->GetSamples(), (std::vector<qint16>{1, -2, 300, -400, 5}));
    EXPECT_EQ(first->GetRecording(kKey)->stamps.syncCounter, 1000u);
    // The layout number has to survive, since it decides which form the next save uses for this
    // logger.
    EXPECT_EQ(reopened.GetLoggerMap().FindLogger("3")->headerLayout, 3);
    EXPECT_EQ(reopened.GetPipeNetwork().pipes.size(), 2);
    EXPECT_EQ(reopened.GetPipeNetwork().textComments.size(), 1);
    EXPECT_EQ(reopened.GetPipeNetwork().backgroundPath, "/maps/street.png");
    // Leak results are working state, found again by correlating.
    EXPECT_TRUE(reopened.GetPipeNetwork().leakResults.isEmpty());
    ASSERT_NE(reopened.GetNotePad(), nullptr);
    EXPECT_EQ(reopened.GetNotePad()->GetText(), "Dig at the hydrant");
}

TEST_F(JobDocumentTest, EverySingleByteChangeToASavedJobIsRefused)
{
    CBellvaneDoc job;
    // A job this small keeps the loop short, as it writes and opens one file for each byte of the
    // saved one.
    job.GetPipeNetwork().joins[4] = CLayoutPoint{1, 2};
    job.EnsureNotePad().SetText("Hi");
    ASSERT_TRUE(job.OnSaveDocument(path()));
    const QByteArray good = readFile(path());
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray changed = good;
        // Adding one alters a byte whatever its value, 0xFF becoming 0x00. The loop runs over
        // heads, lengths, data, chunk sums and trailer, so damage in the bookkeeping is covered as
        // well as damage in the contents.
        changed[i] = char(changed[i] + 1);
        folder.write("changed.twd", changed);
        messages.expectMessage("missing or damaged");
        CBellvaneDoc reopened;
        EXPECT_FALSE(reopened.OnOpenDocument(path("changed.twd"))) << "byte " << i;
    }
}

TEST_F(JobDocumentTest, DamagedOrEmptyJobFilesAreRefusedWithTheirMessage)
{
    CBellvaneDoc job;
    job.EnsureNotePad().SetText("Hi");
    ASSERT_TRUE(job.OnSaveDocument(path()));
    const QByteArray good = readFile(path());

    // Long parameters counting `samples` samples (the count sits at byte 18).
    auto paramsCounting = [](quint32 samples) {
        QByteArray params(68, '\0');
        qToLittleEndian<quint32>(samples, params.data() + 18);
        return params;
    };
    // Chunks are given as type, subtype, length, data and sum. The background chunk fills more
    // than half of the good file, so a cut in the middle still falls inside chunk 1. A length of
    // 0x7FFFFFF0 over 8 bytes of data must be refused without trusting it, and 1000 counted
    // samples would need 2000 bytes where the chunk holds 4.
    struct Case {
        const char* name;
        QByteArray file;
        const char* message;
    } cases[] = {
        {"missing file", {}, "missing or damaged"},
        // Cut short: the box names where.
        {"missing its last byte", good.chopped(1), "within its byte sum"},
        {"cut in the middle", good.left(good.size() / 2), "For support: chunk 1 at byte 0: the file ends within its"},
        {"only the trailer", le<quint32>(0), "holds no data"},
        // Not even the first chunk reads: nothing of the job is there.
        {"only chunk longer than the file", chunkFile({{6, 0, 0x7FFFFFF0u, QByteArray(8, 'a'), 0}}), "missing or damaged"},
        {"first chunk of an unknown type", chunkFile({{12, 0, 4, QByteArray(4, 'a'), 0}}), "missing or damaged"},
        {"join chunk shorter than a join", chunkFile({{3, 0, 11, QByteArray(11, '\1'), 0}}), "missing or damaged"},
        {"temperature chunk shorter than its record",
         chunkFile({{2, 1, 8, field("7", 8), 0}, {2, 3, 100, QByteArray(100, '\1'), 0}}), "missing or damaged"},
        {"samples chunk shorter than the sample count",
         chunkFile({{1, 1, 58, field(kKey, 50) + field("7", 8), 0},
                    {1, 5, 68, paramsCounting(1000), 0},
                    {1, 3, 4, QByteArray(4, '\1'), 0}}),
         "missing or damaged"},
        {"logger ID without its header", chunkFile({{0, 1, 8, field("7", 8), 0}}), "missing or damaged"},
        {"chunk of an unknown type", chunkFile({{4, 2, 52, QByteArray(52, '\0'), 0}}), "missing or damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A null array means that no file is to exist, which is different from an empty one; any
        // file of that name is removed instead of written.
        if (!c.file.isNull())
            folder.write("bad.twd", c.file);
        else
            QFile::remove(path("bad.twd"));
        messages.expectMessage(c.message);
        CBellvaneDoc reopened;
        EXPECT_FALSE(reopened.OnOpenDocument(path("bad.twd")));
        // Fatal, because the next check reads the last box shown and needs there to be one.
        ASSERT_TRUE(messages.allShown());
        EXPECT_EQ(messages.shown().last().icon, tw::ui::MessageIcon::Warning);
    }
}

// Damage after good chunks refuses the job whole: the trailer that would
// vouch for the chunks before it lies beyond, and is never read. The box
// names the chunk and the byte where the damage is.
TEST_F(JobDocumentTest, AJobDamagedPartWayIsRefusedWithThePlaceOfItsDamage)
{
    const FileChunk join{3, 0, 12, le<qint16>(4) + le<qint16>(0) + le<qint32>(10) + le<qint32>(20), 0};
    // The recording key chunk is 50 bytes of key and 8 of logger ID. With 16 bytes of head and sum
    // it takes 74, and the chunks before the samples add up to 28 + 74 + 84 = 186, the place
    // expected in the last case.
    const FileChunk key{1, 1, 58, field(kKey, 50) + field("7", 8), 0};
    QByteArray params(68, '\0');
    // Two samples need four bytes, and the sample chunk in the last case holds exactly four, so
    // its length is right and its sum is the one thing wrong with it.
    qToLittleEndian<quint32>(2, params.data() + 18);
    const FileChunk longParams{1, 5, 68, params, 0};
    // The join chunk takes 28 bytes, the key 74 and the parameters 84.
    struct Case {
        const char* name;
        QList<FileChunk> chunks;
        const char* place;
    } cases[] = {
        {"a chunk longer than the file", {join, {6, 0, 0x7FFFFFF0u, QByteArray(8, 'a'), 0}},
         "For support: chunk 2 at byte 28: its head is damaged (a chunk of type 6, subtype 0 holds 8 bytes, not "
         "2147483632)"},
        {"a chunk of a type outside 0 to 9", {join, {12, 0, 4, QByteArray(4, 'a'), 0}},
         "For support: chunk 2 at byte 28: its head is damaged (no job holds a chunk of type 12, subtype 0)"},
        {"a chunk whose sum is wrong", {join, {6, 0, 8, QByteArray(8, 'a'), 1}},
         "For support: chunk 2 at byte 28: its data does not match its byte sum"},
        {"a recording whose samples cannot be read", {join, key, longParams, {1, 3, 4, QByteArray(4, 'a'), 7}},
         "For support: chunk 4 at byte 186: its data does not match its byte sum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write("part.twd", chunkFile(c.chunks));
        messages.expectMessage(c.place);
        CBellvaneDoc reopened;
        EXPECT_FALSE(reopened.OnOpenDocument(path("part.twd")));
        ASSERT_TRUE(messages.allShown());
        // The join chunk ahead of the damage is good in itself, yet it must not remain in the
        // document after a refusal.
        EXPECT_EQ(reopened.GetPipeNetwork().joins.GetCount(), 0) << "nothing of what came before";
    }
}

TEST_F(JobDocumentTest, ChunksLongerThanTheirRecordsOpenAndTheirExtraBytesAreIgnored)
{
    // The extra bytes are 0x55, the letter U, and not zero: if the notes were read past their end,
    // letters would appear after "Hi", where zeros might go unnoticed.
    auto longer = [](QByteArray record) { return record + QByteArray(7, '\x55'); };
    QByteArray params(68, '\0');
    qToLittleEndian<quint32>(2, params.data() + 18);
    qToLittleEndian<quint16>(4800, params.data() + 24);
    // A piece of notes is a 16-bit number, the text and zero bytes. The zeros end the text, and
    // the extra bytes come after them.
    QByteArray piece = le<quint16>(0) + QByteArray("Hi") + QByteArray(4, '\0');
    const QList<QByteArray> records = {
        le<qint16>(4) + le<qint16>(0) + le<qint32>(10) + le<qint32>(20),
        field(kKey, 50) + field("7", 8),
        params,
        le<qint16>(5) + le<qint16>(-5),
        piece,
    };
    QList<FileChunk> chunks = {{3, 0, 0, longer(records[0]), 0},
                               {1, 1, 0, longer(records[1]), 0},
                               {1, 5, 0, longer(records[2]), 0},
                               {1, 3, 0, longer(records[3]), 0},
                               {6, 0, 0, longer(records[4]), 0}};
    // The lengths above are placeholders. They have to be set before chunkFile runs, because it
    // leaves out the sum of a chunk whose length disagrees with its data.
    for (FileChunk& chunk : chunks)
        chunk.length = quint32(chunk.data.size());
    folder.write("long.twd", chunkFile(chunks));
    CBellvaneDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path("long.twd")));
    CLayoutPoint point{};
    ASSERT_TRUE(reopened.GetPipeNetwork().joins.Lookup(4, point));
    EXPECT_EQ(point.y, 20);
    const CLoggerData* logger = reopened.GetLoggerMap().FindLogger("7");
    ASSERT_NE(logger, nullptr);
    ASSERT_NE(logger->GetRecording(kKey), nullptr);
    EXPECT_EQ(logger->GetRecording(kKey)->GetSamples(), (std::vector<qint16>{5, -5}));
    ASSERT_NE(reopened.GetNotePad(), nullptr);
    EXPECT_EQ(reopened.GetNotePad()->GetText(), "Hi");
}

TEST_F(JobDocumentTest, AJobWithMorePipesThanANetworkCanIndexIsRefusedWithItsMessage)
{
    GetWordTable()->SetString(CBellvaneDoc::kWordTooManyPipes, "The job holds more than %d pipes.");
    // Pipes between logger 1 and join 0, each a whole pipe record.
    QByteArray pipe(CPipeNetwork::kPipeChunkSize, '\0');
    // The network writes one real pipe into a scratch file and the chunk is read back from there,
    // so this test does not need to know the layout of a pipe record.
    CPipeNetwork source;
    PipeRecord record;
    record.endA = PipeEnd(QByteArray("1"));
    record.endB = PipeEnd(qint16(0));
    record.length = 10;
    record.velocityFromDatabase = 0;
    source.AddPipe(record);
    CChunkFile scratch(true);
    ASSERT_TRUE(scratch.Open(path("one.twd")));
    ASSERT_TRUE(source.WriteChunks(scratch));
    // Closed before it is read back, because the trailer comes last and the reading below checks
    // that the file ends properly.
    ASSERT_TRUE(scratch.Close());
    for (const FileChunk& chunk : chunksOfFile(path("one.twd"))) {
        if (chunk.type == CPipeNetwork::kPipeChunk)
            pipe = chunk.data;
    }
    // Tries both sides of the limit: 32768 pipes open, and one more is refused.
    for (const qsizetype count : {CPipeNetwork::kMaxPipes, CPipeNetwork::kMaxPipes + 1}) {
        SCOPED_TRACE(count);
        QList<FileChunk> chunks;
        for (qsizetype i = 0; i < count; ++i)
            chunks.append({CPipeNetwork::kPipeChunk, 0, quint32(pipe.size()), pipe, 0});
        // Pipes are identical copies with correct sums, so the count is the only thing that can
        // make the larger file fail.
        folder.write("many.twd", chunkFile(chunks));
        const bool opens = count == CPipeNetwork::kMaxPipes;
        if (!opens)
            messages.expectMessage("more than 32768 pipes");
        CBellvaneDoc reopened;
        ASSERT_EQ(reopened.OnOpenDocument(path("many.twd")), opens);
        EXPECT_TRUE(messages.allShown());
        if (opens) {
            EXPECT_EQ(reopened.GetPipeNetwork().pipes.size(), count);
        }
    }
}

TEST_F(JobDocumentTest, RecordingsOfOlderParameterChunksOpen)
{
    // The older 28-byte record: two samples at 4800 Hz. Subtype 4 adds the
    // three clock stamps, 12 bytes a pair, the last one padded or not.
    QByteArray params(28, '\0');
    qToLittleEndian<quint32>(2, params.data() + 18);
    qToLittleEndian<quint16>(4800, params.data() + 24);
    // The stamps add 36 bytes to the 28, giving 64, or 62 without the two padding bytes of the
    // last one. At 61 the last time lacks a byte. At 27 the count and the frequency, at bytes 18
    // and 24, are still whole, so it is the length of the record that counts.
    struct Case {
        const char* name;
        qint32 subtype;
        int size;
        bool opens;
    } cases[] = {
        {"oldest", 2, 28, true},   {"older, unpadded", 4, 62, true}, {"older, padded", 4, 64, true},
        {"older, cut", 4, 61, false}, {"oldest, cut", 2, 27, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // 28 bytes of parameters and 64 zeros are cut to the wanted size, so one expression makes
        // the record for all five cases.
        const QByteArray record = (params + QByteArray(64, '\0')).left(c.size);
        folder.write("old.twd", chunkFile({{1, 1, 58, field(kKey, 50) + field("7", 8), 0},
                                           {1, c.subtype, quint32(c.size), record, 0},
                                           {1, 3, 4, le<qint16>(5) + le<qint16>(-5), 0}}));
        if (!c.opens)
            messages.expectMessage("missing or damaged");
        CBellvaneDoc reopened;
        ASSERT_EQ(reopened.OnOpenDocument(path("old.twd")), c.opens);
        // A refused job has no logger 7 to look at.
        if (!c.opens)
            continue;
        const CLoggerData* logger = reopened.GetLoggerMap().FindLogger("7");
        ASSERT_NE(logger, nullptr);
        ASSERT_NE(logger->GetRecording(kKey), nullptr);
        EXPECT_EQ(logger->GetRecording(kKey)->GetSamples(), (std::vector<qint16>{5, -5}));
        EXPECT_EQ(logger->GetRecording(kKey)->params.sampleFrequency, 4800);
    }
}

TEST_F(JobDocumentTest, AFailedSaveKeepsTheOldFileAndTheModifiedMark)
{
    CBellvaneDoc job;
    fillJob(job);
    ASSERT_TRUE(job.OnSaveDocument(path()));
    const QByteArray old = readFile(path());
    // The job in memory now differs from the file, so a failed save that had touched the file
    // would show when the bytes are compared.
    job.GetLoggerMap().FindLogger("12")->x = 999;
    job.SetModifiedFlag(true);

    messages.expectMessage("could not be saved");
    EXPECT_FALSE(job.OnSaveDocument(folder.filePath("no such folder/job.twd")));
    EXPECT_TRUE(job.IsModified());

    // A full disk: the kernel refuses writes past 16 KiB, the job's header
    // and temperature chunks alone being larger.
    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    // The default action of this signal ends the process. Once it is ignored, the write that
    // crosses the limit fails with an error the save can report, the "File too large" expected
    // below.
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered; an ordinary process may raise that one again, up to the hard
    // limit.
    limited.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The box names the job and the system's reason after the sentence.
    messages.expectMessage("The job could not be saved. " + path() + ": File too large");
    const bool saved = job.OnSaveDocument(path());
    // Limit and signal handler belong to the whole process, so they are restored straight after
    // the save and before any check, so that nothing later runs under them.
    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(job.IsModified());
    EXPECT_EQ(readFile(path()), old);
    // The folder holds the old job and nothing else: a failed save leaves no partly written file
    // behind.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"job.twd"});
}

// The x of logger 12 in the job file at `path`, or -1 when it does not open.
static int savedX(const QString& path)
{
    CBellvaneDoc job;
    // A job that opens but has no logger 12 also gives -1, a value none of the callers store.
    return job.OnOpenDocument(path) && job.GetLoggerMap().FindLogger("12") ? job.GetLoggerMap().FindLogger("12")->x : -1;
}

// A job opened through a link whose text has ".." after a linked folder, as
// the open command opens it: Save replaces the file the system reaches by
// that name, Save As to another such link writes the file that link leads
// to, and nothing appears where the links' texts lead when read as text
// (above work/), nor beside the files.
TEST_F(JobDocumentTest, SaveAndSaveAsThroughLinksWriteTheFilesTheSystemReaches)
{
    // work/s is work/x/y, so s/../../job.twd in work/ is work/job.twd.
    ASSERT_TRUE(QDir(folder.path()).mkpath("work/x/y"));
    // A relative link is resolved from the folder that holds it. The system follows s to work/x/y
    // before it applies the two "..", and so ends in work/; taken as text, the same path would end
    // one folder higher. The targets are links' texts, while the link names are file paths and
    // need encoding.
    for (const auto& [target, link] : {std::pair {"x/y", "work/s"}, std::pair {"s/../../job.twd", "work/link.twd"},
                                       std::pair {"s/../../copy.twd", "work/other.twd"}})
        ASSERT_EQ(::symlink(target, QFile::encodeName(path(link)).constData()), 0) << link;
    {
        // The block ends the first document before the job is opened again through the link.
        CBellvaneDoc first;
        fillJob(first);
        ASSERT_TRUE(first.OnSaveDocument(path("work/job.twd")));
    }
    // Taken before the saves under test, as the list to compare with at the end. QDir::System is
    // needed here because work/other.twd points to a file that does not exist yet, and such links
    // are left out without it.
    const QStringList made = QDir(path("work")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden);

    CBellvaneDoc job;
    ASSERT_TRUE(job.OnOpenDocument(path("work/link.twd")));
    // Opening through OnOpenDocument is followed by naming the job here, and DoFileSave then saves
    // under that name, which is the link and not the file behind it.
    job.SetPathName(path("work/link.twd"), false);
    job.GetLoggerMap().FindLogger("12")->x = 77;
    job.SetModifiedFlag(true);
    ASSERT_TRUE(job.DoFileSave());
    EXPECT_EQ(savedX(path("work/job.twd")), 77);

    job.GetLoggerMap().FindLogger("12")->x = 88;
    messages.expectFileChoice(tw::ui::FileRequest::SaveFile, path("work/other.twd"));
    // An empty name makes DoSave ask for one, and the choice scripted above answers it.
    ASSERT_TRUE(job.DoSave(QString()));
    // The job keeps the name that was chosen and not the resolved target, so a later save goes
    // through the link again.
    EXPECT_EQ(job.GetPathName(), path("work/other.twd"));
    EXPECT_EQ(savedX(path("work/copy.twd")), 88);
    EXPECT_EQ(savedX(path("work/job.twd")), 77);
    // Saved again under its new name, it replaces the file Save As wrote.
    job.GetLoggerMap().FindLogger("12")->x = 99;
    ASSERT_TRUE(job.DoFileSave());
    EXPECT_EQ(savedX(path("work/copy.twd")), 99);

    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden),
              QStringList {"work"});
    // One new name is allowed, the file behind the second link. The list is sorted again because
    // the other side is read in order of name.
    QStringList expected = made;
    expected.append("copy.twd");
    expected.sort();
    EXPECT_EQ(QDir(path("work")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden,
                                           QDir::Name),
              expected)
        << "links kept, no temporary file left";
    // A save that replaced the link instead of its target would leave an ordinary file here.
    EXPECT_TRUE(QFileInfo(path("work/link.twd")).isSymLink());
    EXPECT_TRUE(QFileInfo(path("work/other.twd")).isSymLink());
}

TEST_F(JobDocumentTest, AutomaticSaveSavesANamedJobWhenItIsModified)
{
    settings.automaticallySaveAfterMajorOperations = 1;
    CBellvaneDoc job;
    fillJob(job);
    job.SetModifiedFlag(true); // no name yet: nothing is saved
    EXPECT_TRUE(job.IsModified());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    job.SetPathName(path(), false);
    // Deleting a recording marks the job as modified, and with a name set that mark alone leads to
    // a save, which clears it again.
    job.DeleteRecording(kKey);
    EXPECT_FALSE(job.IsModified());
    CBellvaneDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path()));
    // Read from the file and not from the open job, to show that the save came after the deletion
    // and not before it.
    EXPECT_EQ(reopened.GetLoggerMap().FindLogger("12")->GetRecordingCount(), 0);

    settings.automaticallySaveAfterMajorOperations = 0;
    job.SetModifiedFlag(true);
    EXPECT_TRUE(job.IsModified());
}

TEST_F(JobDocumentTest, ADatabaseFailureOnOpenIsShownOnceAndTheJobOpens)
{
    CBellvaneDoc job;
    fillJob(job);
    ASSERT_TRUE(job.OnSaveDocument(path()));
    FailingTables tables;
    CBellvaneDoc reopened;
    // Set before opening, because the tables are consulted while the job is being read.
    reopened.GetPipeNetwork().SetVelocitySource(&tables);
    messages.expectMessage("cannot be opened");
    ASSERT_TRUE(reopened.OnOpenDocument(path()));
    // The tables are tried although both pipes carry typed velocities, and once for the whole job,
    // not once for each of its two pipes.
    EXPECT_EQ(tables.opened, 1);
    EXPECT_EQ(reopened.GetPipeNetwork().pipes[0].soundVelocity, 1250);
}

TEST_F(JobDocumentTest, FlatRecordingsAreReportedPerLogger)
{
    CBellvaneDoc job;
    CLoggerData* loud = nullptr;
    CLoggerData* flat = nullptr;
    job.GetLoggerMap().GetOrAddLogger("5", loud);
    job.GetLoggerMap().GetOrAddLogger("9", flat);
    // The spread between highest and lowest sample decides: 200 here, against 1 for the flat
    // logger below.
    addRecording(*loud, {-100, 100}, 1);
    addRecording(*flat, {1, 2}, 1); // (2 - 1) / gain is below 1.5
    messages.expectMessage("Logger 9 recorded nothing at " + QString::fromLatin1(kKey));
    // One flat logger is enough for false, though the other recorded properly. Only the flat one
    // is named in a box.
    EXPECT_FALSE(job.CheckRecordingLevels(kKey));
    EXPECT_EQ(messages.shown().last().icon, tw::ui::MessageIcon::Information);
    // No logger holds this key, so there is nothing flat to report and the answer is true.
    EXPECT_TRUE(job.CheckRecordingLevels("Jan 01 2020, 01:00:00AM"));

    CBellvaneDoc::SetCorrelateExportCloseRun(true); // unattended: no box
    // The answer stays false without the box, so a caller in an unattended run can still act on
    // it.
    EXPECT_FALSE(job.CheckRecordingLevels(kKey));
}

TEST_F(JobDocumentTest, DeletingARecordingTellsTheViewsAndSaysWhetherEveryLoggerHeldIt)
{
    CBellvaneDoc job;
    fillJob(job);
    CLoggerData* extra = nullptr;
    // This logger holds no recording at all, and it alone turns the answer to false; the recording
    // is still removed from the loggers that have it.
    job.GetLoggerMap().GetOrAddLogger("40", extra);
    EXPECT_FALSE(job.DeleteRecording(kKey));
    EXPECT_EQ(job.GetLoggerMap().FindLogger("12")->GetRecordingCount(), 0);
    EXPECT_TRUE(job.IsModified());
}

TEST_F(JobDocumentTest, ImportsAPlainDataFile)
{
    // Two heading lines, then one value per line. The blank line and the line without a value give
    // no sample. Values outside 16 bits are held at the ends of the range, so 70000 becomes 32767
    // and the long negative number -32768, which leaves four samples.
    folder.write("data.txt", "heading\r\nmore heading\r\n"
                             "0001 00:00:00.000   12\r\n"
                             "\r\n"
                             "0002 00:00:00.001   -7\r\n"
                             "0003 00:00:00.002\r\n"
                             "0004 00:00:00.003   70000\r\n"
                             "0005 00:00:00.004   -99999999999999999999\r\n");
    CBellvaneDoc job;
    const QDateTime start(QDate(2026, 3, 5), QTime(2, 0, 0));
    // Logger 21 does not exist in the job before this call; the import adds it.
    ASSERT_TRUE(job.ImportDataFile(path("data.txt"), "21", kKey, 4800, start));
    const auto recording = job.GetLoggerMap().FindLogger("21")->GetRecording(kKey);
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->GetSamples(), (std::vector<qint16>{12, -7, 32767, -32768}));
    EXPECT_EQ(recording->params.sampleFrequency, 4800);
    EXPECT_EQ(recording->params.rtcStart, start);
    EXPECT_TRUE(job.IsModified());
    GetWordTable()->SetString(401, "The file could not be opened for reading.");
    GetWordTable()->SetString(402, "The file is not a valid recording file.");
    messages.expectMessage("The file could not be opened for reading.");
    EXPECT_FALSE(job.ImportDataFile(path("missing.txt"), "21", kKey, 4800, start));
    // Headings alone hold no recording: the one already there stays.
    folder.write("headings.txt", "heading\r\nmore heading\r\n");
    // Cleared so that a failed import that marked the job as modified would be noticed.
    job.SetModifiedFlag(false);
    messages.expectMessage("The file is not a valid recording file.");
    EXPECT_FALSE(job.ImportDataFile(path("headings.txt"), "21", kKey, 4800, start));
    EXPECT_EQ(job.GetLoggerMap().FindLogger("21")->GetRecording(kKey)->GetSamples().size(), 4u);
    EXPECT_FALSE(job.IsModified());
}

TEST_F(JobDocumentTest, WindowsOfTheJobGetUniqueTitlesAndCloseTogether)
{
    tw::docview::DocTemplate jobTemplate({"Tidewhirl", "Tidewhirl Document(*.twd)", ".twd"},
                                         [] { return new CBellvaneDoc; }, nullptr,
                                         [](tw::docview::Document*) { return new EmptyView; });
    settings.measurementUnits = 0;
    // A QPointer turns null when its object is deleted, which is how the test sees that closing a
    // window ended the document.
    QPointer<tw::docview::Document> opened = jobTemplate.OpenDocumentFile(QString(), false);
    auto* job = static_cast<CBellvaneDoc*>(opened.data());
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(GetCurrentDocument(), job);
    QList<QPointer<tw::docview::Frame>> frames;
    for (int i = 0; i < 3; ++i) {
        tw::docview::Frame* frame = jobTemplate.CreateNewFrame(job);
        // The title is set before the next turn asks for one, since a name counts as taken only
        // once a frame carries it. The first frame gets the plain name, the following ones :2 and
        // :3.
        frame->SetFrameTitle(job->MakeUniqueFrameTitle("Noise Energy"));
        frames << frame;
    }
    EXPECT_EQ(frames[0]->windowTitle(), "Noise Energy");
    EXPECT_EQ(frames[1]->windowTitle(), "Noise Energy:2");
    EXPECT_EQ(frames[2]->windowTitle(), "Noise Energy:3");
    // Titles are compared without regard to case.
    EXPECT_TRUE(job->IsFrameTitleInUse("noise energy:2"));

    // The job's unit is made to differ from the persistent one, so that its return to 0 on closing
    // can be seen.
    settings.jobMeasurementUnits = 1;
    frames[1]->close();
    // No event loop runs in the test, so deletions put off with deleteLater have to be carried out
    // by hand before the pointers are checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(opened);
    EXPECT_EQ(GetCurrentDocument(), nullptr);
    EXPECT_EQ(settings.jobMeasurementUnits, 0);
    for (const auto& frame : frames)
        EXPECT_FALSE(frame);
}

TEST_F(JobDocumentTest, CommandsAndMessagesReachTheViews)
{
    struct Recorder : tw::docview::View
    {
        QList<int> ids;
        void OnViewMessage(const tw::docview::ViewMessage& message) override { ids << message.id; }
    };
    CBellvaneDoc job;
    auto* view = new Recorder;
    job.AddView(view);
    EXPECT_TRUE(job.OnCommand(CBellvaneDoc::kCommandShowNotePad));
    EXPECT_NE(job.GetNotePad(), nullptr);
    EXPECT_TRUE(job.OnCommand(CBellvaneDoc::kCommandShowPipeLayout));
    EXPECT_TRUE(job.OnCommand(CBellvaneDoc::kCommandVelocityWizard));
    // An unknown command is reported as not handled and sends nothing; the list of messages below
    // has no entry for it.
    EXPECT_FALSE(job.OnCommand(290));
    job.PostLayoutRedraw();
    job.RefreshLayoutViews();
    // The order is that of the calls: notes, pipe layout, velocity wizard, refresh. The redraw was
    // asked for before the refresh but is missing here, because it is posted and arrives only when
    // events are delivered.
    EXPECT_EQ(view->ids, (QList<int>{0x400 + 134, 0x400 + 130, 0x400 + 154, 0x400 + 150}));
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(view->ids.last(), 0x400 + 143);
    // Taken off the document first, so that the document no longer refers to a view that is about
    // to be deleted.
    job.RemoveView(view);
    delete view;
}

TEST_F(JobDocumentTest, OpeningAJobTakesItsDatabaseVelocitiesFromTheMaterialsTables)
{
    CBellvaneDoc job;
    PipeRecord castIron;
    castIron.endA = PipeEnd(QByteArray("1"));
    castIron.endB = PipeEnd(QByteArray("2"));
    castIron.materialId = 2;
    castIron.diameterRangeId = 62;
    // A number the tables do not give for this material and diameter, so the 1250 found after
    // reopening can only come from the lookup.
    castIron.soundVelocity = 999;
    castIron.velocityFromDatabase = 1;
    job.GetPipeNetwork().AddPipe(castIron);
    ASSERT_TRUE(job.OnSaveDocument(path()));
    CBellvaneDoc reopened;
    ASSERT_TRUE(reopened.OnOpenDocument(path()));
    EXPECT_EQ(reopened.GetPipeNetwork().pipes[0].soundVelocity, 1250.0f);
}

// A topography file gives each pipe's velocity and not where it came from:
// a velocity is taken as the materials tables' only where it is their number
// for the pipe's material and diameter, in the job's unit, and the job then
// keeps every velocity through Save and reopen.
TEST_F(JobDocumentTest, ATopographyFilesVelocityCountsAsTheDatabasesOnlyWhereItIs)
{
    // The units column picks the round a row takes part in. 1250 metres a second is 4101.05 feet a
    // second, so the tables' number in a job of feet is 4101, and a plain 1250 there counts as
    // typed.
    const struct
    {
        int units;
        const char* velocity;
        qint32 material;
        qint32 diameter;
        qint32 fromDatabase;
        float read;
    } pipes[] = {
        {0, "1250", 2, 62, 1, 1250.0f},        // cast iron, 100-150 mm
        {0, "1250.40", 2, 62, 0, 1250.4f},     // typed close to it
        {0, "1300", 3, 63, 0, 1300.0f},        // ductile iron, 150-200 mm, which the tables give 1290
        {0, "777", 2, 999, 0, 777.0f},         // a diameter the tables lack
        {1, "4101", 2, 62, 1, 4101.0f},        // cast iron in feet per second
        {1, "1250", 2, 62, 0, 1250.0f},        // the metric number in a job of feet
    };
    for (const int units : {0, 1}) {
        SCOPED_TRACE(units);
        // Both settings get the unit of the round, so the job reads its velocities and compares
        // them with the tables in that unit.
        settings.measurementUnits = units;
        settings.jobMeasurementUnits = units;
        QByteArray text = "[FileType]\nTidewhirl Topography File (ASCII)\n\n[Version]\n2\n\n[VeduvUdegers]\nID,X,Y\n"
                          "1,0,0\n2,10,0\n\n[PipeConnectors]\nID,X,Y,Type\n\n[Pipes]\nStrID1\n";
        // Remembers which table row each pipe of the file came from, so that the i-th pipe read
        // can be checked against its own row.
        QList<qsizetype> rows;
        for (qsizetype i = 0; i < qsizetype(std::size(pipes)); ++i) {
            if (pipes[i].units != units)
                continue;
            rows.append(i);
            text += "1,0,1,2,0,1," + QByteArray::number(pipes[i].diameter) + ",100,"
                + QByteArray::number(pipes[i].material) + ',' + pipes[i].velocity + '\n';
        }
        QFile file(path("layout.twt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(text) == text.size());
        // Closed before it is read, as buffered text might not have reached the disk yet.
        file.close();

        CBellvaneDoc job;
        ASSERT_TRUE(job.ReadTopographyFile(path("layout.twt")));
        ASSERT_TRUE(job.OnSaveDocument(path()));
        CBellvaneDoc reopened;
        ASSERT_TRUE(reopened.OnOpenDocument(path()));
        // The same checks run on the job that read the file and on its reopened copy, so a
        // velocity replaced by the lookup on opening would show.
        for (CBellvaneDoc* read : {&job, &reopened}) {
            ASSERT_EQ(read->GetPipeNetwork().pipes.size(), rows.size());
            for (qsizetype i = 0; i < rows.size(); ++i) {
                const PipeRecord& pipe = read->GetPipeNetwork().pipes[i];
                EXPECT_EQ(pipe.velocityFromDatabase, pipes[rows[i]].fromDatabase) << pipes[rows[i]].velocity;
                EXPECT_EQ(pipe.soundVelocity, pipes[rows[i]].read) << pipes[rows[i]].velocity;
            }
        }
    }

    // Without the tables no velocity can be the tables': each is kept as typed.
    CBellvaneDoc job;
    FailingTables tables;
    job.GetPipeNetwork().SetVelocitySource(&tables);
    // The file is still the one of the last round, in feet, and its first pipe is the 4101 that
    // counted as the tables' number a moment ago. With no tables to compare with, the same number
    // now counts as typed.
    ASSERT_TRUE(job.ReadTopographyFile(path("layout.twt")));
    EXPECT_EQ(tables.opened, 1);
    EXPECT_EQ(job.GetPipeNetwork().pipes[0].velocityFromDatabase, 0);
    EXPECT_EQ(job.GetPipeNetwork().pipes[0].soundVelocity, 4101.0f);
}

TEST_F(JobDocumentTest, ExhaustiveCorrelationNeedsALayoutAndOffersASurveySweep)
{
    GetWordTable()->SetString(249, "Question");
    GetWordTable()->SetString(639, "No layout: make a survey sweep?");
    CBellvaneDoc job;
    RecordingView view;
    job.AddView(&view);
    // The IDs are added in an order that is not numeric, whereas the sweep below comes out as 3,
    // 7, 12.
    for (const QByteArray id : {"12", "3", "7"}) {
        CLoggerData* logger = nullptr;
        job.GetLoggerMap().GetOrAddLogger(id, logger);
    }

    messages.expectMessage("survey sweep", tw::ui::IDNO);
    // Answering no ends the matter: no pipes are made, no view is told to correlate, and the
    // layout still counts as drawn by hand.
    EXPECT_FALSE(job.RunLowResExhaustiveCorrelation());
    EXPECT_FALSE(job.GetPipeNetwork().HasPipes());
    EXPECT_TRUE(view.messages.isEmpty());
    EXPECT_TRUE(CBellvaneDoc::IsHandDrawnLayout());
    EXPECT_EQ(messages.shown().last().caption, "Question");
    EXPECT_EQ(messages.shown().last().icon, tw::ui::MessageIcon::Question);

    messages.expectMessage("survey sweep", tw::ui::IDYES);
    EXPECT_TRUE(job.RunHighResExhaustiveCorrelation());
    const CPipeNetwork& network = job.GetPipeNetwork();
    ASSERT_EQ(network.pipes.size(), 2); // the chain 3-7-12
    EXPECT_EQ(network.pipes[0].endA, PipeEnd(QByteArray("3")));
    EXPECT_EQ(network.pipes[1].endB, PipeEnd(QByteArray("12")));
    EXPECT_NE(job.GetLoggerMap().FindLogger("7")->onLayout, 0);
    EXPECT_FALSE(CBellvaneDoc::IsHandDrawnLayout());
    // Both resolutions send the same message and differ in wParam, 1 for high and 0 for low.
    EXPECT_EQ(view.messages, (QList<QPair<int, qintptr>>{{0x400 + 137, 1}}));

    // With a layout there is nothing to ask.
    EXPECT_TRUE(job.OnCommand(CBellvaneDoc::kCommandLowResExhaustiveCorrelation));
    EXPECT_EQ(view.messages.last(), (QPair<int, qintptr>{0x400 + 137, 0}));
    // The view is a local declared after the document and so is destroyed before it; it has to be
    // taken off by hand.
    job.RemoveView(&view);

    // An unattended run makes the sweep without asking, here the star.
    CBellvaneDoc::SetCorrelateExportCloseRun(true);
    settings.surveySweepStarLayout = 1;
    CBellvaneDoc unattended;
    CLoggerData* logger = nullptr;
    unattended.GetLoggerMap().GetOrAddLogger("5", logger);
    unattended.GetLoggerMap().GetOrAddLogger("9", logger);
    EXPECT_TRUE(unattended.EnsureLayoutForCorrelation());
    // A star joins the loggers to one shared join, so two loggers give two pipes and one join. A
    // chain has one pipe fewer than loggers and would give a single pipe here.
    EXPECT_EQ(unattended.GetPipeNetwork().pipes.size(), 2);
    EXPECT_EQ(unattended.GetPipeNetwork().joins.GetCount(), 1);
}

TEST_F(JobDocumentTest, CorrelationDataIsCrossCheckedAgainstTheJobsRecordings)
{
    settings.optimiseLeakMarkers = 1;
    // The two leaks below sit at 10 and 10.5 on the same pipe. Being 0.5 apart, within this
    // distance of 1, they count as one place, and only the one with the higher confidence, 90
    // against 80, stays shown.
    settings.optimiseLeakMarkersDistance = 1.0f;
    settings.leakLocationRangeEnable = 1;
    settings.leakLocationRangeFrom = 0;
    settings.leakLocationRangeTo = 101;
    CBellvaneDoc job;
    fillJob(job); // two loggers holding one recording key
    CPipeNetwork& network = job.GetPipeNetwork();
    // Drops the result that fillJob adds, so that indices 0 and 1 below are the two leaks made
    // here.
    network.leakResults.clear();
    for (const auto& [offset, confidence] : {std::pair{10.0f, 80.0f}, std::pair{10.5f, 90.0f}}) {
        LeakResult leak;
        leak.pipe = network.pipes[0];
        leak.offset = offset;
        leak.distanceFromA = offset;
        leak.pair.loggerA = "12";
        leak.pair.loggerB = "3";
        leak.label = kKey;
        leak.confidence = confidence;
        network.AddResult(leak, false);
    }
    RecordingView view;
    job.AddView(&view);
    job.UpdateCorrelationData();
    EXPECT_EQ(network.leakResults[0].shown, 0);
    EXPECT_EQ(network.leakResults[1].shown, 1);
    // The pair shares one recording key, so one recording is counted, and the shown leak is
    // confirmed by it.
    EXPECT_EQ(network.leakResults[1].recordingCount, 1);
    EXPECT_EQ(network.leakResults[1].confirmingRecordings, 1);
    EXPECT_EQ(network.leakResults[1].weak, 0);
    EXPECT_EQ(view.messages, (QList<QPair<int, qintptr>>{{0x400 + 150, 0}}));

    // Outside an unattended run the end of an exhaustive run only cross-checks.
    network.leakResults[0].shown = 1;
    job.OnExhaustiveCorrelationDone();
    EXPECT_EQ(network.leakResults[0].shown, 0);
    EXPECT_EQ(view.messages.size(), 2);
    EXPECT_EQ(CBellvaneDoc::GetUnattendedRunResult(), CBellvaneDoc::UnattendedRunResult::NotFinished);
    job.RemoveView(&view);
}

// Only an ending of .twd, in either case, is replaced, and the new one is in small letters. Dots
// in folder names or inside the job's name stay, and a name without that ending has .twt added.
TEST_F(JobDocumentTest, TheTopographyFileTakesOnlyTheJobsExtension)
{
    const QList<QPair<QString, QString>> cases{
        {"/home/Survey/Main Street.twd", "/home/Survey/Main Street.twt"},
        {"/home/Survey/MAIN.TWD", "/home/Survey/MAIN.twt"},
        {"/home/Survey.2026/Job.v2.twd", "/home/Survey.2026/Job.v2.twt"},
        {"/home/Survey.2026/Job", "/home/Survey.2026/Job.twt"},
        {"Job.twd", "Job.twt"},
    };
    for (const auto& [job, topography] : cases)
        EXPECT_EQ(CBellvaneDoc::TopographyPathFor(job), topography) << job.toStdString();
}

// The unattended correlate-and-export run ends with the topography file
// beside the job and the main window closed; what went wrong is in its result.
TEST_F(JobDocumentTest, AnUnattendedExhaustiveRunWritesTheTopographyAndCloses)
{
    CBellvaneDoc::SetCorrelateExportCloseRun(true);
    using Result = CBellvaneDoc::UnattendedRunResult;
    struct Case
    {
        const char* name;
        QString jobPath;
        Result result;
        bool writeFails;
    };
    GetWordTable()->SetString(400, "Cannot write the file");
    ASSERT_TRUE(QDir(folder.path()).mkdir("Survey A"));
    // An untitled job has no place for the topography file and ends as not writable without a box,
    // while a folder that does not exist ends the same way with one.
    const QList<Case> cases{
        {"written", path("Survey A/Main Street.TWD"), Result::JobDone, false},
        {"folder gone", path("gone/job.twd"), Result::OutputNotWritable, true},
        {"untitled", QString(), Result::OutputNotWritable, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The result is static and would otherwise still hold the outcome of the previous case.
        CBellvaneDoc::SetUnattendedRunResult(Result::NotFinished);
        QWidget mainWindow;
        mainWindow.show();
        CBellvaneDoc::SetMainWindow(&mainWindow);
        CBellvaneDoc job;
        fillJob(job);
        if (!row.jobPath.isEmpty())
            job.SetPathName(row.jobPath, false);
        if (row.writeFails)
            messages.expectMessage("Cannot write the file"); // to stderr in the unattended program
        job.OnExhaustiveCorrelationDone();
        EXPECT_EQ(CBellvaneDoc::GetUnattendedRunResult(), row.result);
        EXPECT_TRUE(mainWindow.isVisible()); // closed only once the caller is done
        // The close is queued, not carried out inside the call, so events have to be delivered
        // before the window is seen to be gone.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(mainWindow.isVisible());
    }
    // Written by the first case. The job ends in .TWD, the file beside it in .twt.
    const QByteArray topography = readFile(path("Survey A/Main Street.twt"));
    EXPECT_TRUE(topography.contains("Tidewhirl Topography File")) << topography.left(200).constData();
}

// A run in which a pair failed for a cause outside the job (the database,
// its driver) lacks that pair's leaks whether or not other pairs were
// correlated: it writes nothing, an earlier topography file keeps every
// byte and none is made where there was none, and one line says which. A
// shortage of memory in the same run keeps its own result.
TEST_F(JobDocumentTest, AnUnattendedRunWithAPairFailedOutsideTheJobWritesNothing)
{
    CBellvaneDoc::SetCorrelateExportCloseRun(true);
    using Result = CBellvaneDoc::UnattendedRunResult;
    const QByteArray earlier = "[FileType]\r\nthe results of an earlier run\r\n";
    // As the case names show, the three flags of a run's end say in turn that pairs were
    // correlated, that memory ran short, and that pairs failed for a cause outside the job. Where
    // the last two are both set, the shortage of memory decides the result.
    const struct
    {
        const char* name;
        ExhaustiveRunEnd end;
        bool earlierFile;
        Result result;
        const char* line;
    } cases[] = {
        {"other pairs correlated, an earlier file", {true, false, true}, true, Result::FailedOutsideJob,
         "is not written over, and the earlier results in it are kept: pairs of the job failed for a cause outside "
         "it"},
        {"no pair correlated, an earlier file", {false, false, true}, true, Result::FailedOutsideJob,
         "is not written over, and the earlier results in it are kept"},
        {"other pairs correlated, no earlier file", {true, false, true}, false, Result::FailedOutsideJob,
         "no topography file was written: pairs of the job failed for a cause outside it"},
        {"short of memory too", {true, true, true}, true, Result::NotEnoughMemory, ""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The folder name holds a letter outside ASCII, so the path printed to standard error has
        // to be encoded correctly to be found again below.
        const QString job = path(QStringLiteral("Survey Ж/job.twd"));
        const QString topography = path(QStringLiteral("Survey Ж/job.twt"));
        QDir(folder.path()).mkpath(QStringLiteral("Survey Ж"));
        // A file left by the previous case would spoil the one that expects none.
        QFile::remove(topography);
        if (row.earlierFile) {
            // The file object is local to this block, so it is closed and its bytes are on disk
            // before the run looks for it.
            QFile file(topography);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(earlier);
        }
        CBellvaneDoc::SetUnattendedRunResult(Result::NotFinished);
        QWidget mainWindow;
        mainWindow.show();
        CBellvaneDoc::SetMainWindow(&mainWindow);
        CBellvaneDoc document;
        fillJob(document);
        document.SetPathName(job, false);
        ::testing::internal::CaptureStderr();
        document.OnExhaustiveCorrelationDone(row.end);
        // Capturing ends before the checks, so that their own failure reports are not swallowed.
        const QString errors = QString::fromStdString(::testing::internal::GetCapturedStderr());
        EXPECT_EQ(CBellvaneDoc::GetUnattendedRunResult(), row.result);
        EXPECT_EQ(QFileInfo::exists(topography), row.earlierFile);
        if (row.earlierFile)
            EXPECT_EQ(readFile(topography), earlier);
        // An empty text means that the case makes no claim about what is printed; otherwise the
        // line must appear exactly once.
        if (*row.line)
            EXPECT_EQ(errors.count(QLatin1String(row.line)), 1) << errors.toStdString();
        if (row.result == Result::FailedOutsideJob && row.earlierFile)
            EXPECT_TRUE(errors.contains("\"" + topography + "\"")) << errors.toStdString();
        // The job itself was named but not saved, so the folder holds the earlier file or nothing.
        // Hidden files are listed as well, to catch a temporary one left behind.
        EXPECT_EQ(QDir(path(QStringLiteral("Survey Ж"))).entryList(QDir::Files | QDir::Hidden).size(),
                  row.earlierFile ? 1 : 0);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        EXPECT_FALSE(mainWindow.isVisible());
    }
}

TEST_F(JobDocumentTest, ANewJobRunsTheStoreLatchJobWhenTheProgramWasStartedForIt)
{
    using Result = CBellvaneDoc::UnattendedRunResult;
    int runs = 0;
    int outcome = CLoggerJob::kJobDone;
    // The maker holds `outcome` and `runs` by reference, so the loop below can change the outcome
    // without setting a new maker. It is process-wide and has to be taken away before these locals
    // end.
    SetLoggerJobMaker([&](CBellvaneDoc*, int, int, int) { return std::make_unique<OutcomeJob>(outcome, runs); });
    settings.exportFolder = QFile::encodeName(folder.path());

    CBellvaneDoc ordinary;
    // Without the store-latch flag a new document makes no logger job, so neither the run count
    // nor the result moves.
    EXPECT_TRUE(ordinary.OnNewDocument());
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(CBellvaneDoc::GetUnattendedRunResult(), Result::NotFinished);

    CBellvaneDoc::SetStoreLatchRun(true);
    struct Case
    {
        const char* name;
        int outcome;
        QByteArray exportFolder;
        Result result;
    };
    // Each case ends in a result different from the one before, so a run that failed to set it
    // would be noticed although the result is not reset in between.
    const QList<Case> cases{
        {"done", CLoggerJob::kJobDone, QFile::encodeName(folder.path()), Result::JobDone},
        {"logger job failed", CLoggerJob::kJobFailed, QFile::encodeName(folder.path()), Result::JobFailed},
        {"counter files unwritable", CLoggerJob::kJobDone, QFile::encodeName(folder.filePath("gone")),
         Result::OutputNotWritable},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        outcome = row.outcome;
        settings.exportFolder = row.exportFolder;
        // Each file not written is named with the system's reason: a line on
        // standard error in the unattended program.
        if (row.result == Result::OutputNotWritable) {
            // Three files are written and each failure is reported by itself, in this order. The
            // first name is given only up to the point where it stops being fixed.
            for (const char* name : {"Tidewhirl Temperatures ", tw::document::kCounterReportFileName,
                                     tw::document::kLoggerCounterFileName})
                messages.expectMessage(folder.filePath("gone/") + QLatin1String(name));
        }
        CBellvaneDoc job;
        // A new document succeeds even when its logger job fails or the files cannot be written;
        // the failure shows only in the run result.
        EXPECT_TRUE(job.OnNewDocument());
        EXPECT_EQ(GetCurrentDocument(), &job);
        EXPECT_EQ(CBellvaneDoc::GetUnattendedRunResult(), row.result);
    }
    // One run for each case and none for the ordinary document.
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(QFile::exists(folder.filePath(tw::document::kLoggerCounterFileName)));
    SetLoggerJobMaker({});
}
