#include "document/ChunkFile.h"

#include "fixtures/BytesRead.h"
#include "fixtures/TempFolder.h"
#include "fixtures/UnreadableFile.h"

#include <QDir>
#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

namespace {

// A reader that stops at a file's first chunk reads one buffer of it.
constexpr qint64 kNoMoreThanAFewReads = 4 << 20;

QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

quint32 sumOf(const QByteArray& bytes)
{
    quint32 sum = 0;
    for (char byte : bytes)
        sum += uchar(byte);
    return sum;
}

// A chunk framed by hand from the layout: type, subtype, length, data, data sum.
QByteArray framed(qint32 type, qint32 subtype, const QByteArray& data)
{
    return le32(quint32(type)) + le32(quint32(subtype)) + le32(quint32(data.size())) + data + le32(sumOf(data));
}

QByteArray withTrailer(const QByteArray& chunks)
{
    return chunks + le32(sumOf(chunks));
}

QByteArray writeChunks(const QString& path, const QList<FileChunk>& chunks)
{
    CChunkFile file(true);
    EXPECT_TRUE(file.Open(path));
    for (const FileChunk& chunk : chunks)
        EXPECT_TRUE(file.WriteChunk(chunk.type, chunk.subtype, chunk.data));
    EXPECT_TRUE(file.Close());
    QFile written(path);
    return written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
}

}

TEST(ChunkFileTest, WritesChunksFramedWithTheirSumsAndTheFileTrailer)
{
    tw::test::TempFolder folder;
    const QByteArray highBytes("\xff\x80\x01", 3);
    const QByteArray bytes = writeChunks(folder.filePath("job.twd"),
                                         {{3, 0, 0, QByteArray("abc"), 0}, {6, 9, 0, highBytes, 0}, {1, 3, 0, {}, 0}});
    EXPECT_EQ(bytes, withTrailer(framed(3, 0, "abc") + framed(6, 9, highBytes) + framed(1, 3, {})));
    // Sums take bytes unsigned: 0xff + 0x80 + 0x01.
    EXPECT_EQ(bytes.mid(12 + 3 + 4 + 12 + 3, 4), le32(0x180));
}

TEST(ChunkFileTest, AFileWithoutChunksIsOnlyItsTrailer)
{
    tw::test::TempFolder folder;
    EXPECT_EQ(writeChunks(folder.filePath("empty.twd"), {}), le32(0));
    CChunkFile reader(false);
    ASSERT_TRUE(reader.Open(folder.filePath("empty.twd")));
    FileChunk chunk;
    EXPECT_FALSE(reader.ReadNextChunk(chunk));
}

TEST(ChunkFileTest, ReadsBackEveryChunkAndFindsOnePastOthers)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("job.twd");
    writeChunks(path, {{1, 1, 0, "key", 0}, {4, 0, 0, "pipe", 0}, {1, 3, 0, "samples", 0}});
    CChunkFile reader(false);
    ASSERT_TRUE(reader.Open(path));
    FileChunk chunk;
    ASSERT_TRUE(reader.ReadNextChunk(chunk));
    EXPECT_EQ(chunk.type, 1);
    EXPECT_EQ(chunk.subtype, 1);
    EXPECT_EQ(chunk.data, "key");
    EXPECT_EQ(chunk.sum, sumOf("key"));
    ASSERT_TRUE(reader.FindChunk(1, 3, chunk));
    EXPECT_EQ(chunk.data, "samples");
    EXPECT_EQ(chunk.length, 7u);
    EXPECT_FALSE(reader.ReadNextChunk(chunk));
    EXPECT_FALSE(reader.FindChunk(1, 1, chunk));
    reader.Rewind();
    ASSERT_TRUE(reader.ReadNextChunk(chunk));
    EXPECT_EQ(chunk.data, "key");
}

TEST(ChunkFileTest, ChunksReadInPlaceAreTheSameAsChunksCopied)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("job.twd");
    writeChunks(path, {{1, 1, 0, "key", 0}, {4, 0, 0, "pipe", 0}, {1, 3, 0, "samples", 0}});
    CChunkFile reader(false);
    ASSERT_TRUE(reader.Open(path));
    FileChunk head;
    QByteArrayView data;
    ASSERT_TRUE(reader.ReadNextChunkInPlace(head, data));
    EXPECT_EQ(head.type, 1);
    EXPECT_EQ(head.subtype, 1);
    EXPECT_EQ(head.sum, sumOf("key"));
    EXPECT_EQ(data, "key");
    EXPECT_TRUE(head.data.isEmpty());
    ASSERT_TRUE(reader.ReadNextChunkInPlace(head, data));
    ASSERT_TRUE(reader.ReadNextChunkInPlace(head, data));
    EXPECT_EQ(head.length, 7u);
    EXPECT_EQ(data, "samples");
    EXPECT_FALSE(reader.ReadNextChunkInPlace(head, data));
    EXPECT_TRUE(reader.AtEnd());
}

// 16-bit values come back in the machine's order whatever the chunk's size:
// small chunks are kept together, large ones apart, and a large chunk that
// starts at an odd place in the file has values that the reading buffer
// splits between two of its fills. Each is checked against its own bytes.
TEST(ChunkFileTest, ChunksOfSixteenBitValuesAreTakenInTheMachinesOrder)
{
    const auto valuesOf = [](qsizetype count, int seed) {
        QByteArray bytes(count, '\0');
        for (qsizetype i = 0; i < count; ++i)
            bytes[i] = char((i * 131 + seed) % 251);
        return bytes;
    };
    struct Case {
        const char* name;
        QByteArray before;
        QByteArray values;
    } cases[] = {
        {"small", "k", valuesOf(11, 1)},
        {"large", "key", valuesOf(70000, 2)},
        {"large, odd place and length, past a buffer's fill", "ke", valuesOf(700001, 3)},
    };
    tw::test::TempFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath("job.twd");
        writeChunks(path, {{1, 1, 0, c.before, 0}, {1, 3, 0, c.values, 0}, {6, 0, 0, "note", 0}});
        CChunkFile reader(false);
        ASSERT_TRUE(reader.Open(path));
        FileChunk head;
        std::vector<qint16> values;
        ASSERT_TRUE(reader.FindChunkValues(1, 3, head, values));
        EXPECT_EQ(head.length, quint32(c.values.size()));
        EXPECT_EQ(head.sum, sumOf(c.values));
        ASSERT_EQ(values.size(), size_t(c.values.size() / 2));
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(values[i], qFromLittleEndian<qint16>(c.values.constData() + 2 * i)) << "value " << i;
        FileChunk next;
        ASSERT_TRUE(reader.ReadNextChunk(next));
        EXPECT_EQ(next.data, "note");
        EXPECT_TRUE(reader.AtEnd());
    }
}

// The sum is taken eight bytes at a time in runs of 1024 bytes; the lengths
// fall on either side of a run, and bytes of 0xff fill every lane to its
// highest.
TEST(ChunkFileTest, ByteSumsAreTheSumsOfTheBytesTakenUnsigned)
{
    QByteArray pattern(5000, '\0');
    for (qsizetype i = 0; i < pattern.size(); ++i)
        pattern[i] = char(i * 37 + i / 256);
    for (const QByteArray& bytes : {pattern, QByteArray(5000, '\xff')}) {
        for (qsizetype length : {0, 1, 7, 8, 1023, 1024, 1025, 2048, 4099, 5000}) {
            SCOPED_TRACE(length);
            const QByteArray part = bytes.first(length);
            EXPECT_EQ(CChunkFile::ByteSum(part), sumOf(part));
            EXPECT_EQ(CChunkFile::ByteSum(part, 0xFFFFFFF0u), sumOf(part) + 0xFFFFFFF0u);
        }
    }
}

// Every file a reader must refuse at once: a FIFO without a writer, a device
// that never ends, a folder, and a sparse file of 8 GiB of zero bytes, whose
// first head already cannot be a job's. None is read beyond its first head.
TEST(ChunkFileTest, AnythingButAJobIsRefusedAtOnce)
{
    constexpr qint64 kGiB = qint64(1) << 30;
    for (const tw::test::UnreadableFile& row : tw::test::kUnreadableFiles) {
        SCOPED_TRACE(row.what);
        tw::test::TempFolder folder;
        const QString path = folder.filePath("job.twd");
        ASSERT_TRUE(tw::test::MakeUnreadableFile(row.kind, path, 8 * kGiB));
        const qint64 readBefore = tw::test::BytesReadSoFar();
        const auto refusal = tw::test::RunWithoutWaitingOn<QString>(path, std::function<QString()>([path] {
            CChunkFile reader(false);
            return reader.Open(path) ? QString() : reader.ErrorString();
        }));
        ASSERT_TRUE(refusal) << "the reader waited";
        const QString reason = row.kind == tw::test::UnreadableKind::TooLarge
                                   ? QStringLiteral("chunk 1 at byte 0 cannot be part of a job")
                                   : QString::fromLatin1(row.reason);
        EXPECT_TRUE(refusal->startsWith(reason)) << refusal->toStdString();
        EXPECT_LT(tw::test::BytesReadSoFar() - readBefore, kNoMoreThanAFewReads);
    }
}

// A file of zero bytes, as a crash leaves one on some file systems, is made
// of heads of empty chunks that no job holds: it is refused at the first,
// before the rest is read or memory is taken for it. So is a job that runs
// into zeros, at the first zero head after its chunks; a whole job followed
// by zeros, written or holes, at its trailer, which with the zeros after it
// reads as such a head; a whole job followed by bytes that are no head, at
// once; empty samples that follow no recording's key, which a job cannot
// use however many there are; and samples without a key claiming nearly
// 4 GiB, which the holes after them would fill.
TEST(ChunkFileTest, AFileThatCannotBeAJobIsRefusedAtItsFirstImpossibleChunk)
{
    constexpr qint64 kMiB = qint64(1) << 20;
    constexpr qint64 kGiB = qint64(1) << 30;
    const QByteArray chunks = framed(0, 1, "00000007") + framed(6, 0, "note");
    const QByteArray recording = framed(1, 1, "key") + framed(1, 5, "parameters") + framed(1, 3, {});
    QByteArray emptySamples;
    for (int i = 0; i < 1 << 20; ++i)
        emptySamples += framed(1, 3, {});
    const QByteArray hugeSamples = le32(1) + le32(3) + le32(0xFFFFFFF0u);
    const QString impossible = QStringLiteral(" cannot be part of a job");
    const struct
    {
        const char* what;
        QByteArray start;
        qint64 size;
        bool holes;
        QString reason;
    } cases[] = {
        {"256 MiB of zero bytes", {}, 256 * kMiB, true, QStringLiteral("chunk 1 at byte 0") + impossible},
        {"a job's chunks, then zero bytes", chunks, 256 * kMiB, true,
         QStringLiteral("chunk 3 at byte %1").arg(chunks.size()) + impossible},
        {"a whole job, then 256 MiB of zero bytes", withTrailer(chunks), withTrailer(chunks).size() + 256 * kMiB,
         false, QStringLiteral("chunk 3 at byte %1").arg(chunks.size()) + impossible},
        {"a whole job, then 8 GiB of holes", withTrailer(chunks), withTrailer(chunks).size() + 8 * kGiB, true,
         QStringLiteral("chunk 3 at byte %1").arg(chunks.size()) + impossible},
        {"a whole job, 12 bytes of 0xff, then 8 GiB of holes", withTrailer(chunks) + QByteArray(12, '\xff'),
         withTrailer(chunks).size() + 12 + 8 * kGiB, true,
         QStringLiteral("chunk 3 at byte %1 is damaged").arg(chunks.size())},
        {"a head of no chunk, then zero bytes", framed(0, 10, "x"), 256 * kMiB, true,
         QStringLiteral("chunk 1 at byte 0 is damaged")},
        {"16 MiB of empty samples", withTrailer(emptySamples), 0, false, QStringLiteral("chunk 1 at byte 0") + impossible},
        {"a recording, then more empty samples", withTrailer(recording + emptySamples), 0, false,
         QStringLiteral("chunk 4 at byte %1").arg(recording.size()) + impossible},
        {"samples without a key claiming 0xFFFFFFF0 bytes, then 8 GiB of holes", hugeSamples, 8 * kGiB, true,
         QStringLiteral("chunk 1 at byte 0") + impossible},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tw::test::TempFolder folder;
        const QString path = folder.filePath("job.twd");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(c.start), c.start.size());
        // Holes take no room on the disk, and read as any zeros do.
        if (c.holes) {
            ASSERT_TRUE(file.resize(c.size));
        }
        for (const QByteArray zeros(kMiB, '\0'); file.size() < c.size;)
            ASSERT_EQ(file.write(zeros), kMiB);
        file.close();
        const qint64 readBefore = tw::test::BytesReadSoFar();
        CChunkFile reader(false);
        EXPECT_FALSE(reader.Open(path));
        EXPECT_EQ(reader.ErrorString(), c.reason);
        EXPECT_LT(tw::test::BytesReadSoFar() - readBefore, kNoMoreThanAFewReads) << "read on past the chunk";
        EXPECT_FALSE(reader.IsOpen());
    }
}

// Only a recording's samples may hold nothing (a recording without
// samples); the writer writes no other empty chunk, and the reader reads
// an empty samples chunk after its recording's key as a chunk without data.
TEST(ChunkFileTest, OnlyTheSamplesMayBeAnEmptyChunk)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("job.twd");
    CChunkFile writer(true);
    ASSERT_TRUE(writer.Open(path));
    EXPECT_FALSE(writer.WriteChunk(6, 0, QByteArrayView()));
    EXPECT_FALSE(writer.WriteChunk(0, 0, QByteArrayView()));
    ASSERT_TRUE(writer.WriteChunk(1, 1, "key"));
    ASSERT_TRUE(writer.WriteChunk(CChunkFile::kSamplesType, CChunkFile::kSamplesSubtype, QByteArrayView()));
    ASSERT_TRUE(writer.Close());
    EXPECT_EQ(folder.read("job.twd"), withTrailer(framed(1, 1, "key") + framed(1, 3, {})));

    CChunkFile reader(false);
    ASSERT_TRUE(reader.Open(path));
    FileChunk head;
    std::vector<qint16> values{1, 2};
    ASSERT_TRUE(reader.FindChunkValues(1, 3, head, values));
    EXPECT_EQ(head.length, 0u);
    EXPECT_TRUE(values.empty());
    EXPECT_TRUE(reader.AtEnd());
}

TEST(ChunkFileTest, RefusesTypesAndSubtypesOutsideZeroToNine)
{
    tw::test::TempFolder folder;
    CChunkFile writer(true);
    ASSERT_TRUE(writer.Open(folder.filePath("job.twd")));
    EXPECT_FALSE(writer.WriteChunk(10, 0, "x"));
    EXPECT_FALSE(writer.WriteChunk(0, -1, "x"));
    EXPECT_TRUE(writer.Close());
}

// A damaged file is refused whole, with the place of its damage: the chunk
// where reading stopped, counted from 1, and the byte where its head
// begins, or where the file ends when what is cut is its byte sum. Reading
// never goes past the damage, so a chunk before it cannot vouch for the
// rest.
TEST(ChunkFileTest, ADamagedFileIsRefusedWithThePlaceOfItsDamage)
{
    const QByteArray first = framed(2, 1, "12345678");
    const QByteArray chunks = first + framed(6, 0, "note") + framed(3, 0, "join");
    const QByteArray good = withTrailer(chunks);
    const qsizetype second = first.size();
    auto changed = [&good](qsizetype at, char byte) {
        QByteArray bytes = good;
        bytes[at] = byte;
        return bytes;
    };
    QByteArray oversized = chunks;
    qToLittleEndian<quint32>(0xFFFFFFF0u, oversized.data() + 8);
    QByteArray oneTooLong = chunks;
    qToLittleEndian<quint32>(9u, oneTooLong.data() + 8);
    const QString secondDamaged = QStringLiteral("chunk 2 at byte %1 is damaged").arg(second);
    const QString secondCut = QStringLiteral("chunk 2 at byte %1 runs past the end of the file").arg(second);
    const struct
    {
        const char* what;
        QByteArray file;
        QString reason;
    } cases[] = {
        {"missing only its last byte", good.chopped(1),
         QStringLiteral("the file ends at byte %1 within its byte sum").arg(good.size() - 1)},
        {"missing its last three bytes", good.chopped(3),
         QStringLiteral("the file ends at byte %1 within its byte sum").arg(good.size() - 3)},
        {"missing its byte sum", chunks, QStringLiteral("the file ends at byte %1 without its byte sum").arg(chunks.size())},
        {"empty", {}, QStringLiteral("the file ends at byte 0 without its byte sum")},
        {"shorter than a byte sum", QByteArray(3, '\0'), QStringLiteral("the file ends at byte 3 within its byte sum")},
        {"cut in its second chunk's data", good.left(second + 18), secondCut},
        {"cut in its second chunk's head", good.left(second + 9), secondCut},
        {"its second chunk cut, with a fresh byte sum", withTrailer(first + framed(6, 0, "note").chopped(6)), secondCut},
        {"a length past the end, sums made good", withTrailer(oversized),
         QStringLiteral("chunk 1 at byte 0 runs past the end of the file")},
        {"a length one byte too long, sums made good", withTrailer(oneTooLong), QStringLiteral("chunk 1 at byte 0 is damaged")},
        {"a byte of the first chunk's data changed", changed(12, '2'), QStringLiteral("chunk 1 at byte 0 is damaged")},
        {"a byte of the second chunk's data changed", changed(second + 12, 'm'), secondDamaged},
        {"a byte of the second chunk's sum changed", changed(second + 16, 'm'), secondDamaged},
        {"a head of no chunk in the middle", withTrailer(first + framed(0, 10, "x") + framed(6, 0, "note")), secondDamaged},
        {"a subtype changed into another known one", changed(second + 4, '\1'),
         QStringLiteral("the file's byte sum does not match")},
        {"a byte of the trailer changed", changed(good.size() - 1, char(good.back() ^ 1)),
         QStringLiteral("the file's byte sum does not match")},
        {"four bytes after the trailer", good + "more",
         QStringLiteral("chunk 4 at byte %1 runs past the end of the file").arg(chunks.size())},
    };
    tw::test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("job.twd", c.file);
        CChunkFile reader(false);
        EXPECT_FALSE(reader.Open(folder.filePath("job.twd")));
        EXPECT_EQ(reader.ErrorString(), c.reason);
        FileChunk chunk;
        EXPECT_FALSE(reader.ReadNextChunk(chunk)) << "nothing of a damaged file is read";
    }
    folder.write("job.twd", good);
    CChunkFile reader(false);
    EXPECT_TRUE(reader.Open(folder.filePath("job.twd")));
    EXPECT_TRUE(reader.VerifyFileChecksum());
}

TEST(ChunkFileTest, EverySingleByteChangeFailsTheTrailerCheck)
{
    tw::test::TempFolder folder;
    const QByteArray good = writeChunks(folder.filePath("job.twd"), {{0, 1, 0, "7", 0}, {6, 0, 0, "note", 0}});
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray changed = good;
        changed[i] = char(changed[i] ^ 0x5A);
        folder.write("changed.twd", changed);
        CChunkFile reader(false);
        EXPECT_FALSE(reader.Open(folder.filePath("changed.twd"))) << "byte " << i;
    }
}

TEST(ChunkFileTest, AFileThatCannotBeCreatedFailsAtItsFirstChunkAndLeavesTheOldFile)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("job.twd");
    const QByteArray old = writeChunks(path, {{6, 0, 0, "old", 0}});
    CChunkFile nowhere(true);
    EXPECT_FALSE(nowhere.Open(folder.filePath("missing/job.twd")));
    EXPECT_FALSE(nowhere.WriteChunk(6, 0, "new"));
    EXPECT_FALSE(nowhere.Close());

    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    CChunkFile writer(true);
    const bool opened = writer.Open(path);
    const bool chunkWritten = writer.WriteChunk(6, 0, "new");
    const bool closed = writer.Close();
    QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (opened)
        GTEST_SKIP() << "the folder stays writable (running with administrator rights)";
    EXPECT_FALSE(chunkWritten);
    EXPECT_FALSE(closed);
    EXPECT_EQ(folder.read("job.twd"), old);
}

TEST(ChunkFileTest, AFullDiskFailsTheSaveAndLeavesTheOldFile)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("job.twd");
    const QByteArray old = writeChunks(path, {{6, 0, 0, "old", 0}});

    // The file-size limit makes the kernel refuse writes past 4096 bytes, as
    // a full disk would; the signal it raises is ignored so the write fails.
    rlimit previous {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
    auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    limited.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    CChunkFile writer(true);
    const bool opened = writer.Open(path);
    const bool firstWritten = writer.WriteChunk(1, 3, QByteArray(3000, 'a'));
    const bool secondWritten = writer.WriteChunk(1, 3, QByteArray(3000, 'b'));
    const bool closed = writer.Close();

    setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_TRUE(opened);
    EXPECT_TRUE(firstWritten);
    EXPECT_FALSE(secondWritten);
    EXPECT_FALSE(closed);
    EXPECT_EQ(folder.read("job.twd"), old);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{"job.twd"});
}

TEST(ChunkFileTest, AnAbandonedSaveLeavesTheOldFile)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("job.twd");
    const QByteArray old = writeChunks(path, {{6, 0, 0, "old", 0}});
    {
        CChunkFile writer(true);
        ASSERT_TRUE(writer.Open(path));
        ASSERT_TRUE(writer.WriteChunk(6, 0, "new"));
    }
    EXPECT_EQ(folder.read("job.twd"), old);
}
