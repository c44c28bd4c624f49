/*
 * Tests how a pipe network is stored as file chunks, searched by pipe ends and converted between
 * units. The storage tests write a network to a temporary file with one chunk file object, read
 * the raw chunks back with another, and then compare their bytes or feed them to a second network.
 * The job's unit lives in the application settings, not in the network, so tests that touch it
 * install a ScopedSettings first. Velocities from the database are played by TableVelocities,
 * whose single row matches the ids that the pipe helper gives its records.
 */
#include "document/PipeNetwork.h"

#include "document/ChunkFile.h"
#include "common/AppSettings.h"
#include "platform/settings/MemoryRegistry.h"

#include "fixtures/TempFolder.h"

#include <QtEndian>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Little-endian bytes of an integer, whatever the byte order of the host, for spelling out
// expected chunk data.
template <typename T>
QByteArray le(T value)
{
    QByteArray bytes(sizeof(T), '\0');
    qToLittleEndian<T>(value, bytes.data());
    return bytes;
}

// Copies the bit pattern through memcpy, so the expected bytes are those of the float itself and
// no numeric conversion takes place.
QByteArray leFloat(float value)
{
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return le<quint32>(bits);
}

// A fixed-width text field: shorter text is filled up with zero bytes, longer text is cut. "None"
// at width 8 becomes four letters and four zeros, while text of the full width has no terminator.
QByteArray field(const QByteArray& text, int width)
{
    return (text + QByteArray(width, '\0')).left(width);
}

// The program's settings object for one test, over a registry in memory.
struct ScopedSettings
{
    tw::settings::MemoryRegistry registry;
    // Built from a reference to the registry, so the registry must stay declared above it.
    CAppSettings settings{registry};
    ScopedSettings() { SetAppSettings(&settings); }
    // Withdraws the global pointer before the members go, so it does not outlive the object it
    // points to.
    ~ScopedSettings() { SetAppSettings(nullptr); }
};

void setJobUnits(int units)
{
    GetAppSettings()->jobMeasurementUnits = units;
}

int jobUnits()
{
    return GetAppSettings()->jobMeasurementUnits;
}

// Sends the network through a real file and returns its chunks in file order. The writer is closed
// before the reader opens the same path, and the folder, declared first, outlives both.
QList<FileChunk> chunksOf(const CPipeNetwork& network)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("network.twd");
    CChunkFile writer(true);
    EXPECT_TRUE(writer.Open(path));
    EXPECT_TRUE(network.WriteChunks(writer));
    EXPECT_TRUE(writer.Close());
    CChunkFile reader(false);
    EXPECT_TRUE(reader.Open(path));
    QList<FileChunk> chunks;
    FileChunk chunk;
    while (reader.ReadNextChunk(chunk))
        chunks.append(chunk);
    return chunks;
}

void readInto(CPipeNetwork& network, const QList<FileChunk>& chunks)
{
    for (const FileChunk& chunk : chunks)
        EXPECT_TRUE(network.ReadChunk(chunk)) << "type " << chunk.type;
}

// Material 2 and diameter range 5 are the one combination TableVelocities knows, so a pipe made
// here with fromDatabase set to 1 can have its velocity looked up.
PipeRecord pipe(PipeEnd a, PipeEnd b, float length, float velocity = 1200, qint32 fromDatabase = 0)
{
    PipeRecord record;
    record.endA = a;
    record.endB = b;
    record.length = length;
    record.soundVelocity = velocity;
    record.materialId = 2;
    record.diameterRangeId = 5;
    record.velocityFromDatabase = fromDatabase;
    return record;
}

// Stands in for the velocity tables with one row, 1350 for material 2 and diameter range 5.
// Clearing opens makes each later Open fail with a fixed message, and opened counts the attempts,
// including those that fail.
class TableVelocities : public PipeVelocitySource
{
public:
    bool opens = true;
    int opened = 0;
    bool Open(QString* error) override
    {
        ++opened;
        if (!opens && error)
            *error = "no data source";
        return opens;
    }
    std::optional<float> Velocity(qint32 materialId, qint32 diameterRangeId, QString* why) override
    {
        if (materialId == 2 && diameterRangeId == 5)
            return 1350.0f;
        if (why)
            *why = QStringLiteral("no row of material %1, diameter %2").arg(materialId).arg(diameterRangeId);
        return std::nullopt;
    }
    void Close() override {}
};

}

// Pins down chunk order and exact bytes: joins, pipes, comments, background, then the unit. A
// change in any width or order here would alter the format of saved jobs.
TEST(PipeNetworkTest, WritesEachChunkAsLaidOut)
{
    ScopedSettings scoped;
    setJobUnits(1);
    CPipeNetwork network;
    network.joins[-2] = CLayoutPoint{100, -70000};
    network.AddPipe(pipe(PipeEnd(QByteArray("1234567")), PipeEnd(qint16(-2)), 12.5f, 1100.25f, 1));
    // A comment with orientation 0 goes into a type 5 chunk, one with a rotation into type 9,
    // which carries the angle as an extra 16-bit value.
    network.textComments.append(TextComment{70000, -3, "Valve", 0, {}, {}});
    network.textComments.append(TextComment{5, 6, "Hydrant", 900, {}, {}});
    network.SetBackground(1, "/maps/street.png", 150, 75);

    const QList<FileChunk> chunks = chunksOf(network);
    struct Expected {
        qint32 type;
        QByteArray data;
    } expected[] = {
        {3, le<qint16>(-2) + QByteArray(2, '\0') + le<qint32>(100) + le<qint32>(-70000)},
        {4, le<qint32>(1) + QByteArray("1234567\0", 8) + le<qint16>(0) + QByteArray(2, '\0')
                + le<qint32>(2) + field("None", 8) + le<qint16>(-2) + QByteArray(2, '\0')
                + leFloat(12.5f) + leFloat(1100.25f) + le<qint32>(2) + le<qint32>(5) + le<qint32>(1)},
        {5, field("Valve", 1024) + le<qint16>(qint16(70000 & 0xFFFF)) + le<qint16>(-3)},
        {9, field("Hydrant", 1024) + le<qint16>(5) + le<qint16>(6) + le<qint16>(900)},
        {7, field("/maps/street.png", 256) + le<qint32>(1) + le<qint32>(150) + le<qint32>(75)},
        {8, le<qint32>(1)},
    };
    ASSERT_EQ(chunks.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(chunks[i].type, expected[i].type);
        EXPECT_EQ(chunks[i].subtype, 0);
        EXPECT_EQ(chunks[i].data, expected[i].data);
    }
}

// A damaged job file may hold lengths and velocities that are no numbers of
// 0 or more: they are read as 0, the value of a pipe without one.
TEST(PipeNetworkTest, LengthsAndVelocitiesThatAreNoNumbersAreReadAsNone)
{
    ScopedSettings scoped;
    setJobUnits(0);
    // The rows cover both signs of NaN, infinity and zero, a negative number, and the smallest and
    // nearly the largest positive floats, which must come through unchanged.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float stored;
        float read;
    } rows[] = {{nan, 0}, {-nan, 0}, {-5, 0}, {-0.0f, 0}, {infinity, 0}, {-infinity, 0}, {0, 0},
                {1e-45f, 1e-45f}, {12.5f, 12.5f}, {3e38f, 3e38f}};
    CPipeNetwork network;
    for (const auto& row : rows)
        network.AddPipe(pipe(PipeEnd(QByteArray("1")), PipeEnd(QByteArray("2")), row.stored, row.stored));
    CPipeNetwork readBack;
    readInto(readBack, chunksOf(network));
    ASSERT_EQ(readBack.pipes.size(), qsizetype(std::size(rows)));
    for (qsizetype i = 0; i < readBack.pipes.size(); ++i) {
        EXPECT_EQ(readBack.pipes[i].length, rows[i].read) << rows[i].stored;
        // Negative zero compares equal to 0, so the comparison above cannot tell them apart; the
        // sign bit does.
        EXPECT_FALSE(std::signbit(readBack.pipes[i].length)) << rows[i].stored;
        EXPECT_EQ(readBack.pipes[i].soundVelocity, rows[i].read) << rows[i].stored;
    }
}

// Covers what the file format does not preserve: the enabled flag, leading zeros, long names, wide
// coordinates and long texts. The remaining fields must come back as they were.
TEST(PipeNetworkTest, ReadsBackWhatItWroteAsFieldsHoldIt)
{
    ScopedSettings scoped;
    setJobUnits(0);
    CPipeNetwork network;
    network.joins[0] = CLayoutPoint{10, 20};
    network.joins[7] = CLayoutPoint{-30, 40};
    // The enabled flag is not stored, so this pipe must read back as enabled.
    PipeRecord disabled = pipe(PipeEnd(QByteArray("007")), PipeEnd(QByteArray("12345678")), 80);
    disabled.enabled = 0;
    network.AddPipe(disabled);
    network.AddPipe(pipe(PipeEnd(QByteArray("123456789")), PipeEnd(), 30, 1400, 1));
    network.AddPipe(pipe(PipeEnd(qint16(7)), PipeEnd(qint16(0)), 45));
    // The text is longer than its 1024-byte field and x does not fit 16 bits, so both come back
    // changed.
    network.textComments.append(TextComment{-40000, 32767, QByteArray(1100, 'x'), 0, {}, {}});
    network.textComments.append(TextComment{1, 2, "Turned", 2700, {}, {}});
    network.SetBackground(0, QByteArray(300, 'p'), 100, 100);

    const QList<FileChunk> chunks = chunksOf(network);
    CPipeNetwork readBack;
    setJobUnits(1); // the unit chunk brings back the unit the job was saved in
    readInto(readBack, chunks);
    EXPECT_EQ(jobUnits(), 0);

    ASSERT_EQ(readBack.joins.GetCount(), 2);
    CLayoutPoint point;
    ASSERT_TRUE(readBack.joins.Lookup(7, point));
    EXPECT_EQ(point, (CLayoutPoint{-30, 40}));
    ASSERT_EQ(readBack.pipes.size(), 3);
    // Type 1 is a logger end, 2 a join end and 0 an unconnected one. The name reads "None" unless
    // the end is a logger, and the join id is 0 unless it is a join.
    struct Ends {
        qint32 typeA;
        QByteArray nameA;
        qint16 joinA;
        qint32 typeB;
        QByteArray nameB;
        qint16 joinB;
    } ends[] = {
        {1, "7", 0, 1, "12345678", 0},   // leading zeros dropped, 8 characters whole
        {1, "12345678", 0, 0, "None", 0}, // longer names cut to 8
        {2, "None", 7, 2, "None", 0},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PipeRecord& read = readBack.pipes[i];
        EXPECT_EQ(read.enabled, 1);
        EXPECT_EQ(read.endA.type, ends[i].typeA);
        EXPECT_EQ(read.endA.loggerName, ends[i].nameA);
        EXPECT_EQ(read.endA.joinId, ends[i].joinA);
        EXPECT_EQ(read.endB.type, ends[i].typeB);
        EXPECT_EQ(read.endB.loggerName, ends[i].nameB);
        EXPECT_EQ(read.endB.joinId, ends[i].joinB);
        EXPECT_EQ(read.length, network.pipes[i].length);
        EXPECT_EQ(read.soundVelocity, network.pipes[i].soundVelocity);
        EXPECT_EQ(read.materialId, 2);
        EXPECT_EQ(read.diameterRangeId, 5);
        EXPECT_EQ(read.velocityFromDatabase, network.pipes[i].velocityFromDatabase);
    }
    ASSERT_EQ(readBack.textComments.size(), 2);
    // Comment text may fill all 1024 bytes of its field.
    EXPECT_EQ(readBack.textComments[0].text, QByteArray(1024, 'x'));
    // For -40000 the low 16 bits are 65536 - 40000 = 25536, which is below 32768 and so comes back
    // positive.
    EXPECT_EQ(readBack.textComments[0].x, qint16(-40000 & 0xFFFF)); // the low 16 bits, sign-extended
    EXPECT_EQ(readBack.textComments[0].y, 32767);
    EXPECT_EQ(readBack.textComments[0].orientation, 0);
    EXPECT_EQ(readBack.textComments[1].orientation, 2700);
    EXPECT_EQ(readBack.textComments[1].text, "Turned");
    // The path field has 256 bytes but holds at most 255 characters, unlike the comment text,
    // which may use its whole field.
    EXPECT_EQ(readBack.backgroundPath, QByteArray(255, 'p'));
    EXPECT_EQ(readBack.backgroundShown, 0);
}

TEST(PipeNetworkTest, RefusesChunksThatAreNotItsOwnOrShorterThanTheirRecord)
{
    // Most sizes lie just under the record: 51 of 52 bytes for a pipe, 267 of 268 for a
    // background, 3 of 4 for a unit. The 1028 bytes given to the rotated comment would be enough
    // for type 5 but miss the two bytes of the angle. The subtype case has the full 52 bytes, so
    // only its subtype can cause the refusal.
    struct Case {
        const char* name;
        qint32 type;
        qint32 subtype;
        int size;
    } cases[] = {
        {"note-pad type", 6, 0, 8},       {"logger type", 0, 0, 8},        {"non-zero subtype", 4, 1, 52},
        {"short pipe", 4, 0, 51},         {"short join", 3, 0, 4},
        {"empty comment", 5, 0, 0},       {"short rotated comment", 9, 0, 1028}, {"short background", 7, 0, 267},
        {"short unit", 8, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPipeNetwork network;
        // The data is filled with ones, not zeros, so a record taken in by mistake would leave
        // visible values behind.
        EXPECT_FALSE(network.ReadChunk(FileChunk{c.type, c.subtype, quint32(c.size), QByteArray(c.size, '\1'), 0}));
        EXPECT_FALSE(network.HasPipes());
        EXPECT_TRUE(network.joins.IsEmpty());
        EXPECT_TRUE(network.textComments.isEmpty());
    }

    // A longer chunk is read as far as its record goes.
    CPipeNetwork network;
    // Bytes 0 and 1 are set to id 3. The filler in bytes 2 and 3 is ignored, bytes 4 to 7 give x
    // as 0x7F7F7F7F, and the five bytes after the record are left unread.
    QByteArray join(12 + 5, '\x7F');
    join[0] = 3;
    join[1] = 0;
    EXPECT_TRUE(network.ReadChunk(FileChunk{3, 0, quint32(join.size()), join, 0}));
    CLayoutPoint point{};
    ASSERT_TRUE(network.joins.Lookup(3, point));
    EXPECT_EQ(point.x, 0x7F7F7F7F);
}

TEST(PipeNetworkTest, JoinsTakeTheFirstFreeIdAndMoveWhenReadAgain)
{
    CPipeNetwork network;
    EXPECT_EQ(network.GetFreeJoinId(), 0);
    network.joins[0] = {};
    network.joins[1] = {};
    network.joins[3] = {};
    // Ids 0, 1 and 3 are taken, so the gap at 2 is filled before 4 is used.
    EXPECT_EQ(network.GetFreeJoinId(), 2);

    // Reading a join whose id exists replaces its point, which keeps the count at 3. The id sits
    // at offset 0 and x at offset 4.
    QByteArray join(12, '\0');
    qToLittleEndian<qint16>(3, join.data());
    qToLittleEndian<qint32>(55, join.data() + 4);
    ASSERT_TRUE(network.ReadChunk(FileChunk{3, 0, 12, join, 0}));
    EXPECT_EQ(network.joins.GetCount(), 3);
    CLayoutPoint point;
    ASSERT_TRUE(network.joins.Lookup(3, point));
    EXPECT_EQ(point.x, 55);
    EXPECT_TRUE(network.RemoveAllJoins());
}

TEST(PipeNetworkTest, FindsEnabledPipesBetweenTwoEndsEitherWay)
{
    CPipeNetwork network;
    // The disabled pipe comes first and joins the same ends as the next one, so index 1 proves
    // that the search passes over it.
    PipeRecord disabled = pipe(PipeEnd(QByteArray("1")), PipeEnd(qint16(4)), 5);
    disabled.enabled = 0;
    network.AddPipe(disabled);
    network.AddPipe(pipe(PipeEnd(qint16(4)), PipeEnd(QByteArray("1")), 25));
    network.AddPipe(pipe(PipeEnd(), PipeEnd(), 99));

    PipeRecord found;
    qint16 index = -1;
    ASSERT_TRUE(network.GetPipeBetween(PipeEnd(QByteArray("1")), PipeEnd(qint16(4)), found, index));
    EXPECT_EQ(index, 1);
    EXPECT_EQ(found.endA, PipeEnd(QByteArray("1"))); // turned to start at the first end asked for
    EXPECT_EQ(found.endB, PipeEnd(qint16(4)));
    float length = 0;
    EXPECT_TRUE(network.GetPipeLengthBetween(PipeEnd(qint16(4)), PipeEnd(QByteArray("1")), length));
    EXPECT_EQ(length, 25);
    EXPECT_FALSE(network.FindPipeIndex(PipeEnd(), PipeEnd(), index)); // unconnected ends match nothing
    // Names are compared as they stand: "01" does not find the pipe at logger "1".
    EXPECT_FALSE(network.FindPipeIndex(PipeEnd(QByteArray("01")), PipeEnd(qint16(4)), index));

    const QList<qint16> path{0};
    // Pipe 1 is not in the path itself. It counts because pipe 0, which is, joins the same two
    // ends the other way round.
    EXPECT_TRUE(network.IsPipeOnPath(network.pipes[1], path)); // disabled pipes count on a path
    EXPECT_TRUE(network.IsLoggerOnPath("1", path));
    EXPECT_TRUE(network.IsJoinOnPath(4, path));
    EXPECT_FALSE(network.IsJoinOnPath(5, path));
    // Pipe 2 has no connected ends and index 17 lies past the three pipes; neither may match or
    // cause a failure.
    EXPECT_FALSE(network.IsLoggerOnPath("1", {2, 17}));
}

TEST(PipeNetworkTest, LoggerPairsMatchEitherWayRoundButNotIgnoringCase)
{
    CLoggerPair pair;
    pair.loggerA = "L1";
    pair.loggerB = "L2";
    CLoggerPair reversed;
    reversed.loggerA = "L2";
    reversed.loggerB = "L1";
    CLoggerPair otherCase;
    otherCase.loggerA = "l1";
    otherCase.loggerB = "L2";
    EXPECT_TRUE(pair.IsSamePair(reversed));
    EXPECT_TRUE(pair.IsDifferentPair(otherCase));
}

// ConvertUnits takes the unit the numbers are in now and reads the new one from the settings, so
// the job unit is set before each call. Its second argument says whether lengths are converted
// too.
TEST(PipeNetworkTest, ConvertsTypedVelocitiesAndLengthsAndRereadsDatabaseVelocities)
{
    ScopedSettings scoped;
    // The network reaches this source through a pointer, so it is declared first and outlives the
    // network.
    TableVelocities tables;
    CPipeNetwork network;
    network.SetVelocitySource(&tables);
    network.AddPipe(pipe(PipeEnd(QByteArray("1")), PipeEnd(QByteArray("2")), 100, 1000, 0));
    network.AddPipe(pipe(PipeEnd(QByteArray("2")), PipeEnd(QByteArray("3")), 50, 900, 1));

    setJobUnits(0);
    EXPECT_TRUE(network.ConvertUnits(0, true)); // unit unchanged: nothing happens
    EXPECT_EQ(tables.opened, 0);
    EXPECT_EQ(network.pipes[0].soundVelocity, 1000);

    setJobUnits(1);
    EXPECT_TRUE(network.ConvertUnits(0, true));
    // Expected values repeat the same float multiplications in the same order, because the
    // comparison is exact.
    EXPECT_EQ(network.pipes[0].soundVelocity, 1000 * 3.28084f);
    EXPECT_EQ(network.pipes[0].length, 100 * 3.28084f);
    // Scaling the old 900 would give about 2953; a velocity marked as coming from the database is
    // looked up again instead.
    EXPECT_EQ(network.pipes[1].soundVelocity, 1350); // from the tables, already in the new unit
    EXPECT_EQ(network.pipes[1].length, 50 * 3.28084f);

    setJobUnits(0);
    // With false the typed velocity is converted back and the length keeps its earlier value.
    EXPECT_TRUE(network.ConvertUnits(1, false));
    EXPECT_EQ(network.pipes[0].soundVelocity, 1000 * 3.28084f * 0.3048f);
    EXPECT_EQ(network.pipes[0].length, 100 * 3.28084f);

    tables.opens = false;
    // A value that differs from the table's 1350 shows that a failed refresh leaves the pipe
    // alone.
    network.pipes[1].soundVelocity = 700;
    QString error;
    EXPECT_FALSE(network.RefreshDatabaseVelocities(&error));
    EXPECT_EQ(error, "no data source");
    EXPECT_EQ(network.pipes[1].soundVelocity, 700);
}

// The conversion must happen as a whole or not at all. Scaling the typed pipe before finding that
// the tables are closed would leave a network with mixed units.
TEST(PipeNetworkTest, UnitConversionWithoutTheTablesChangesNothingAndKeepsTheOldUnit)
{
    ScopedSettings scoped;
    TableVelocities tables;
    tables.opens = false;
    CPipeNetwork network;
    network.SetVelocitySource(&tables);
    network.AddPipe(pipe(PipeEnd(QByteArray("1")), PipeEnd(QByteArray("2")), 100, 1000, 0));
    network.AddPipe(pipe(PipeEnd(QByteArray("2")), PipeEnd(QByteArray("3")), 50, 900, 1));

    setJobUnits(1);
    QString error;
    EXPECT_FALSE(network.ConvertUnits(0, true, &error));
    EXPECT_EQ(error, "no data source");
    EXPECT_EQ(jobUnits(), 0) << "the numbers are still metric, so the job is too";
    EXPECT_EQ(network.pipes[0].soundVelocity, 1000);
    EXPECT_EQ(network.pipes[0].length, 100);
    EXPECT_EQ(network.pipes[1].soundVelocity, 900);
    EXPECT_EQ(network.pipes[1].length, 50);
}
