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

// Data of a chunk's length: zeros, as most fields of a fresh job are, with
// the text at its start.
QByteArray field(int length, const QByteArray& text = {})
{
    return text + QByteArray(length - text.size(), '\0');
}

// A job framed by hand from the layout, chunk by chunk: a logger's ID,
// header and temperature log (chunks 1 to 4), one recording's key,
// parameters and 20 samples (5 to 7), a join, a pipe, the background and
// the unit of the pipe network (8 to 11), and a piece of note-pad text (12).
QList<QByteArray> layoutJob()
{
    QByteArray samples;
    for (int i = 0; i < 20; ++i)
        samples += char(i * 37) + QByteArray(1, char(i));
    return {framed(0, 1, field(8, "7")),
            framed(0, 7, field(2596, QByteArray(28, '\1') + "image")),
            framed(2, 1, field(8, "7")),
            framed(2, 3, field(24584, "temperatures")),
            framed(1, 1, field(58, "Monday")),
            framed(1, 5, field(68, "parameters")),
            framed(1, 3, samples),
            framed(3, 0, field(12, "\1")),
            framed(4, 0, field(52, "pipe")),
            framed(7, 0, field(268)),
            framed(8, 0, field(4)),
            framed(6, 0, field(8, QByteArray("\0\0note", 6)))};
}

// Where each chunk of `chunks` begins, and where the trailer does.
QList<qsizetype> offsetsOf(const QList<QByteArray>& chunks)
{
    QList<qsizetype> offsets {0};
    for (const QByteArray& chunk : chunks)
        offsets.append(offsets.back() + chunk.size());
    return offsets;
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
// by zeros, written or holes, or by bytes that are no head, at its trailer,
// as the job with bytes after it; empty samples that follow no recording's key, which a job cannot
// use however many there are; and samples without a key claiming nearly
// 4 GiB, which the holes after them would fill.
TEST(ChunkFileTest, AFileThatCannotBeAJobIsRefusedAtItsFirstImpossibleChunk)
{
    constexpr qint64 kMiB = qint64(1) << 20;
    constexpr qint64 kGiB = qint64(1) << 30;
    const QByteArray chunks = framed(3, 0, field(12, "\1")) + framed(6, 0, field(8, QByteArray("\0\0note", 6)));
    const QByteArray recording = framed(1, 1, field(58, "key")) + framed(1, 5, field(68)) + framed(1, 3, {});
    QByteArray emptySamples;
    for (int i = 0; i < 1 << 20; ++i)
        emptySamples += framed(1, 3, {});
    const QByteArray hugeSamples = le32(1) + le32(3) + le32(0xFFFFFFF0u);
    const QString impossible = QStringLiteral(" cannot be part of a job");
    const QString jobThen =
        QStringLiteral("the job ends at byte %1 with its byte sum, and %2 more bytes follow it").arg(withTrailer(chunks).size());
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
         false, jobThen.arg(256 * kMiB)},
        {"a whole job, then 8 GiB of holes", withTrailer(chunks), withTrailer(chunks).size() + 8 * kGiB, true,
         jobThen.arg(8 * kGiB)},
        {"a whole job, 12 bytes of 0xff, then 8 GiB of holes", withTrailer(chunks) + QByteArray(12, '\xff'),
         withTrailer(chunks).size() + 12 + 8 * kGiB, true, jobThen.arg(12 + 8 * kGiB)},
        {"a head of no chunk, then zero bytes", framed(0, 10, "x"), 256 * kMiB, true,
         QStringLiteral("chunk 1 at byte 0: its head is damaged (no job holds a chunk of type 0, subtype 10)")},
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
        EXPECT_EQ(reader.ErrorString().toStdString(), c.reason.toStdString());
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

// A damaged file is refused whole, with the place where the file first
// departs from a job's layout: the chunk counted from 1 and the byte where
// its head begins, and what is wrong there. Reading never goes past the
// damage, so a chunk before it cannot vouch for the rest. The places are
// framed by hand from the job's chunks.
TEST(ChunkFileTest, ADamagedFileIsRefusedWithThePlaceOfItsDamage)
{
    using Damage = CChunkFile::Damage;
    const QList<QByteArray> chunks = layoutJob();
    const QList<qsizetype> at = offsetsOf(chunks);
    const QByteArray good = withTrailer(chunks.join());
    const qsizetype trailer = at.back();
    const qsizetype fifth = at[4];
    auto changed = [&good](qsizetype byte, char to) {
        QByteArray bytes = good;
        bytes[byte] = to;
        return bytes;
    };
    const QString fifthChunk = QStringLiteral("chunk 5 at byte %1: ").arg(fifth);
    const QString fifthEnds = fifthChunk + QStringLiteral("the file ends within its %1, at byte %2");
    QByteArray crLf = good;
    crLf.replace("\n", "\r\n");
    QByteArray cutWithFreshSum = chunks.mid(0, 4).join() + chunks[4].chopped(6);
    cutWithFreshSum = withTrailer(cutWithFreshSum);
    const struct
    {
        const char* what;
        QByteArray file;
        Damage damage;
        QString reason;
    } cases[] = {
        // Cuts: within a head, a chunk's data, a chunk's sum, the file's sum.
        {"cut after 7 bytes of the fifth head", good.left(fifth + 7), Damage::CutShort,
         QStringLiteral("chunk 5 at byte %1: the file ends within its head, at byte %2").arg(fifth).arg(fifth + 7)},
        {"cut after 2 bytes of the fifth head", good.left(fifth + 2), Damage::CutShort,
         fifthChunk + QStringLiteral("the file ends within its head, at byte %1").arg(fifth + 2)},
        {"cut after the fifth head's type", good.left(fifth + 4), Damage::CutShort,
         fifthChunk + QStringLiteral("the file ends within its head, at byte %1").arg(fifth + 4)},
        {"cut in the fifth chunk's data", good.left(fifth + 12 + 20), Damage::CutShort,
         fifthEnds.arg(QStringLiteral("data")).arg(fifth + 32)},
        {"cut in the fifth chunk's sum", good.left(fifth + 12 + 58 + 2), Damage::CutShort,
         fifthEnds.arg(QStringLiteral("byte sum")).arg(fifth + 72)},
        // Its last two data bytes and its sum cut: the new sum takes the
        // place of the data's last two bytes and half the chunk's sum.
        {"the fifth chunk cut, with a fresh byte sum", cutWithFreshSum, Damage::CutShort,
         fifthEnds.arg(QStringLiteral("byte sum")).arg(cutWithFreshSum.size())},
        {"cut between two chunks", good.left(fifth), Damage::CutShort,
         QStringLiteral("the file ends at byte %1 without its byte sum").arg(fifth)},
        {"missing only its last byte", good.chopped(1), Damage::CutShort,
         QStringLiteral("the file ends at byte %1 within its byte sum").arg(good.size() - 1)},
        {"missing its last three bytes", good.chopped(3), Damage::CutShort,
         QStringLiteral("the file ends at byte %1 within its byte sum").arg(good.size() - 3)},
        {"empty", {}, Damage::CutShort, QStringLiteral("the file ends at byte 0 without its byte sum")},
        // Changed heads: the chunk whose type, subtype or length no job has
        // there, though reading would go on to the recording's samples
        // (chunk 7) or to the file's sum.
        {"the fifth chunk's type 1 changed to 3", changed(fifth, '\3'), Damage::Changed,
         fifthChunk + "its head is damaged (no job holds a chunk of type 3, subtype 1)"},
        {"the fifth chunk's type 1 changed to 0", changed(fifth, '\0'), Damage::Changed,
         fifthChunk + "its head is damaged (a chunk of type 0, subtype 1 holds 8 bytes, not 58)"},
        {"the fifth chunk's type 1 changed to 9", changed(fifth, '\11'), Damage::Changed,
         fifthChunk + "its head is damaged (no job holds a chunk of type 9, subtype 1)"},
        {"the first chunk's type 0 changed to 2", changed(0, '\2'), Damage::Changed,
         "chunk 1 at byte 0: its head is damaged (a chunk of type 2, subtype 1 cannot come before one of type 0, "
         "subtype 7)"},
        {"the fourth chunk's type 2 changed to 0", changed(at[3], '\0'), Damage::Changed,
         QStringLiteral("chunk 4 at byte %1: its head is damaged (no job holds a chunk of type 0, subtype 3)").arg(at[3])},
        {"the last chunk's type 6 changed to 3", changed(at[11], '\3'), Damage::Changed,
         QStringLiteral("chunk 12 at byte %1: its head is damaged (a chunk of type 3, subtype 0 holds 12 bytes, not 8)")
             .arg(at[11])},
        {"the fifth chunk's length 58 changed to 59", changed(fifth + 8, '\73'), Damage::Changed,
         fifthChunk + "its head is damaged (a chunk of type 1, subtype 1 holds 58 bytes, not 59)"},
        {"the fifth chunk's length past the end", changed(fifth + 11, '\x7f'), Damage::Changed,
         fifthChunk + "its head is damaged (a chunk of type 1, subtype 1 holds 58 bytes, not 2130706490)"},
        {"a head of no chunk in the middle", withTrailer(chunks.mid(0, 4).join() + framed(0, 10, "x")), Damage::Changed,
         fifthChunk + "its head is damaged (no job holds a chunk of type 0, subtype 10)"},
        // Changed data or sums: the chunk that holds them.
        {"a byte of the fifth chunk's data changed", changed(fifth + 12, 'm'), Damage::Changed,
         fifthChunk + "its data does not match its byte sum"},
        {"a byte of the fifth chunk's sum changed", changed(fifth + 12 + 58, 'm'), Damage::Changed,
         fifthChunk + "its data does not match its byte sum"},
        // Nothing but the file's sum to tell: the sum itself, or a
        // subtype changed into another of the same length.
        {"a byte of the trailer changed", changed(good.size() - 1, char(good.back() ^ 1)), Damage::Changed,
         QStringLiteral("the file's byte sum at byte %1 does not match its bytes").arg(trailer)},
        {"the long parameters made short ones", changed(at[5] + 4, '\10'), Damage::Changed,
         QStringLiteral("the file's byte sum at byte %1 does not match its bytes").arg(trailer)},
        // A whole job with more bytes after it, and a copy made as text.
        {"two stray bytes after the job", good + "\r\n", Damage::BytesAfterEnd,
         QStringLiteral("the job ends at byte %1 with its byte sum, and 2 more bytes follow it").arg(good.size())},
        {"four bytes after the job", good + "more", Damage::BytesAfterEnd,
         QStringLiteral("the job ends at byte %1 with its byte sum, and 4 more bytes follow it").arg(good.size())},
        // The header's length, 2596 = 0x0a24, holds the job's first line feed.
        {"line ends made CR LF", crLf, Damage::LineEnds,
         QStringLiteral("from byte %1 on, a carriage return was put before every line feed, as a copy made as text does")
             .arg(at[1] + 9)},
    };
    ASSERT_EQ(good.indexOf('\n'), at[1] + 9) << "the job's first line feed";
    tw::test::TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write("job.twd", c.file);
        CChunkFile reader(false);
        EXPECT_FALSE(reader.Open(folder.filePath("job.twd")));
        EXPECT_EQ(reader.ErrorString().toStdString(), c.reason.toStdString());
        EXPECT_EQ(reader.DamageFound(), c.damage);
        FileChunk chunk;
        EXPECT_FALSE(reader.ReadNextChunk(chunk)) << "nothing of a damaged file is read";
    }
    folder.write("job.twd", good);
    CChunkFile reader(false);
    EXPECT_TRUE(reader.Open(folder.filePath("job.twd"))) << reader.ErrorString().toStdString();
    EXPECT_TRUE(reader.VerifyFileChecksum());
    EXPECT_EQ(reader.DamageFound(), CChunkFile::Damage::None);
}

// A file whose chunks do not follow a job's layout but whose byte sum
// matches is read: the sum vouches for it, and the readers of its chunks
// judge them.
TEST(ChunkFileTest, AFileWhoseSumMatchesIsReadWhateverItsLayout)
{
    tw::test::TempFolder folder;
    folder.write("job.twd", withTrailer(framed(6, 9, "x") + framed(0, 7, "short") + framed(2, 3, "no ID")));
    CChunkFile reader(false);
    EXPECT_TRUE(reader.Open(folder.filePath("job.twd"))) << reader.ErrorString().toStdString();
    FileChunk chunk;
    EXPECT_TRUE(reader.FindChunk(2, 3, chunk));
    EXPECT_EQ(chunk.data, "no ID");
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
