#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/text/WriteTarget.h"

#include <deque>
#include <memory>
#include <optional>
#include <vector>

class CFileInput;

namespace tw::text {
class GuardedFile;
class ReplacementFile;
}

// One chunk as read back from a job file: its head, its data (owned by the
// chunk) and the sum stored behind the data.
struct FileChunk
{
    qint32 type = 0;
    qint32 subtype = 0;
    quint32 length = 0;
    QByteArray data;
    quint32 sum = 0;
};

// The container of a job file: a sequence of chunks, each framed as
//   type (int32) | subtype (int32) | length n (uint32) | n data bytes | sum of the data bytes (uint32)
// followed by a trailer holding the sum of every byte before it. Numbers are
// little-endian; every sum is of the bytes taken unsigned, modulo 2^32.
//
// Writing goes to a temporary file beside the target that replaces the
// target only when every chunk, the trailer, the flush and the close
// succeeded, so a failed save never leaves a half-written job in place of a
// good one. Reading goes through a regular file once, front to back, and
// sums it on the way: each chunk's data sum, checked against the sum stored
// behind it, adds up with the heads, the stored sums and any bytes past the
// last whole chunk to the file's sum, checked against the trailer. Every
// chunk's length is checked against the bytes left before anything is
// read. Small chunks are kept one after another in one buffer; each large
// chunk (a recording's samples) is kept in an array of 16-bit values of its
// own, which a reader can take over as it stands.
//
// Reading stops at once, before another byte is read, at the first head
// that shows the file cannot be a job, however large the file is: a head
// whose type or subtype is not known, or whose length runs past the end,
// at the file's start (the file holds no chunk at all); and anywhere a head
// without data that is not the samples of a recording whose key chunk came
// before them (a recording without samples). Every other chunk of a job
// holds data; a file of zero bytes, or a job followed by zero bytes or by
// holes, is made of heads without data. So what the reader keeps grows with
// the chunks a job can use, not with the size of the file. Damage after
// good chunks only stops the chunks there: the rest of the file is summed,
// not kept, and when the trailer matches the chunks before the damage can
// still be read; when it does not, the refusal names the first chunk that
// cannot be read.
class CChunkFile
{
public:
    static constexpr qint32 kLastType = 9;
    static constexpr qint32 kLastSubtype = 9;
    static constexpr int kHeadSize = 12;
    static constexpr int kSumSize = 4;
    // The recording samples' chunk, the one chunk that may hold no data,
    // and the recording's key chunk that comes before it.
    static constexpr qint32 kSamplesType = 1;
    static constexpr qint32 kSamplesSubtype = 3;
    static constexpr qint32 kRecordingKeySubtype = 1;

    explicit CChunkFile(bool writing);
    virtual ~CChunkFile();

    CChunkFile(const CChunkFile&) = delete;
    CChunkFile& operator=(const CChunkFile&) = delete;

    bool IsWriting() const { return m_mode == kWriting; }
    bool IsOpen() const;

    // Writing: starts the replacement of the file at `path`. Reading: loads
    // the file and verifies its trailer. False when either fails; reading
    // refuses anything but a regular file (a FIFO, a device, a folder)
    // without waiting for it or reading from it, and a file that cannot be
    // a job at the first chunk that shows it (see above).
    bool Open(const QString& path);
    // The same for a file found before (see tw::text::WriteTarget): read
    // from, or replaced in, the folder found then. `own`, when writing, is
    // the guard of the job file this saves (see tw::text::ReplacementFile).
    bool Open(const tw::text::WriteTarget& file, tw::text::GuardedFile* own = nullptr);

    // False, with nothing written, when the chunk file is not open for
    // writing, the type or subtype lies outside 0 to 9, a chunk other than
    // the samples has no data, or the write failed.
    bool WriteChunk(qint32 type, qint32 subtype, QByteArrayView data);
    bool WriteChunk(qint32 type, qint32 subtype, const void* data, quint32 length)
    {
        return WriteChunk(type, subtype, QByteArrayView(static_cast<const char*>(data), length));
    }

    // The next chunk, with its sum verified. False at the end of the chunks,
    // at a head whose type or subtype lies outside 0 to 9, at a length that
    // runs past the bytes left, or at a sum that does not match; the read
    // position then stays where it was.
    bool ReadNextChunk(FileChunk& chunk);
    // As ReadNextChunk, but the data stays where the file keeps it: `data`
    // is valid until the file is closed or opened again, and `head.data` is
    // left empty.
    bool ReadNextChunkInPlace(FileChunk& head, QByteArrayView& data);
    // Whether ReadNextChunk would succeed, without moving on.
    bool CanReadNextChunk() const;
    // Skip chunks of other types and subtypes and read the first match as
    // ReadNextChunk does.
    bool FindChunk(qint32 type, qint32 subtype, FileChunk& chunk);
    // As FindChunk, for a chunk of 16-bit little-endian values: `values`
    // receives them in the machine's byte order, an odd last byte left out,
    // and `head.data` is left empty. A large chunk's values are handed over
    // without a copy, so read again the chunk has no data.
    bool FindChunkValues(qint32 type, qint32 subtype, FileChunk& head, std::vector<qint16>& values);
    void Rewind();

    // Writing: appends the sum of every byte written so far. Reading: true
    // when the last four bytes hold the sum of every byte before them.
    bool WriteFileChecksum();
    bool VerifyFileChecksum() const;

    // Writing: appends the trailer and puts the file in place of the old one;
    // false (old file untouched) when any write, the flush or the rename
    // failed. Reading: forgets the file. A second call does nothing.
    bool Close();

    // Writing: drops what was written; the old file stays as it was.
    void Abandon();
    // Reading: true when every chunk was read (only the trailer is left).
    bool AtEnd() const { return m_loaded && m_next == m_places.size() && m_chainEnd == m_chunkEnd; }
    // Reading: where in the file the chunk that reading goes on with
    // begins, and its number counted from 1; where reading stopped, once
    // ReadNextChunk has failed.
    qint64 NextChunkOffset() const { return m_next < m_places.size() ? m_places[m_next].fileOffset : m_chainEnd; }
    qint64 NextChunkNumber() const { return qint64(m_next) + 1; }

    QString ErrorString() const { return m_error; }
    // Reading: the file read. Writing: the file put in place by Close().
    std::optional<tw::text::FileIdentity> Identity() const { return m_identity; }
    // Reading: whether the last Open failed for want of memory to keep the
    // file's data, rather than for the file.
    bool IsOutOfMemory() const { return m_outOfMemory; }

    // Sums the bytes in one vectorised pass.
    static quint32 ByteSum(QByteArrayView bytes, quint32 start = 0);

    // A fixed-width text field of a chunk: the text and a zero when it is
    // shorter than the field, else the field filled with its first
    // characters. Put leaves the rest of the field as it is (zero in a new
    // chunk); Read takes the bytes up to the first zero, at most `width`.
    static void PutTextField(QByteArray& chunk, int offset, int width, const QByteArray& text);
    static QByteArray ReadTextField(const QByteArray& chunk, int offset, int width);

private:
    enum Mode { kWriting = 1, kReading = 2 };

    static constexpr quint32 kLargeChunk = 64 * 1024;

    // A chunk read: its head and stored sum, where its head lies in the
    // file, whether its data matches that sum, and where its data is kept:
    // a small chunk's in the small chunks' buffer from `smallOffset`, a
    // large chunk's in the large chunks' array numbered `largeIndex`. A file
    // of many small chunks keeps one place for each, so a place takes no
    // more room than twice the smallest chunk does in the file.
    struct ChunkPlace
    {
        qint64 fileOffset = 0;
        qint64 smallOffset = 0;
        quint32 length = 0;
        quint32 sum = 0;
        quint32 largeIndex = 0;
        qint8 type = 0;
        qint8 subtype = 0;
        bool sumMatches = false;

        bool IsLarge() const { return length >= kLargeChunk; }
        FileChunk Head() const { return {type, subtype, length, {}, sum}; }
    };
    static_assert(sizeof(ChunkPlace) <= 2 * (kHeadSize + kSumSize));

    bool writeBytes(QByteArrayView bytes);
    bool openWriting(tw::text::WriteTarget file, tw::text::GuardedFile* own);
    // Reads the file `open` opens, keeping a bad allocation's reason.
    template <typename OpenInput>
    bool openReading(OpenInput open);
    bool load(CFileInput& input);
    // Reads every chunk from the file's start up to the first head that is
    // not valid, and checks the trailer, summing each byte once. False when
    // the file ends early, cannot be read, or cannot be a job.
    bool readChunks(CFileInput& input);
    // Refuses the file at the chunk whose head begins at `offset`.
    bool refuseAt(qint64 offset);
    bool readData(CFileInput& input, ChunkPlace& place, quint32& dataSum);
    enum class Head {
        Chunk,  // a chunk's, read on
        Damage, // no chunk's: its type or subtype is not known, or its data
                // and sum would run past the bytes left before the trailer
        NoJobs, // no job's: an empty chunk other than awaited samples
    };
    // The head in `bytes`, `left` bytes before the trailer after it; empty
    // samples are awaited when a recording's key chunk came without them.
    static Head parseHead(const uchar* bytes, qint64 left, bool samplesAwaited, ChunkPlace& place);
    // Whether a chunk of this type and subtype may hold no data.
    static bool mayBeEmpty(qint32 type, qint32 subtype);
    // A chunk that cannot be read: where its head begins and its number,
    // counted from 1.
    struct BrokenChunk
    {
        qint64 offset = 0;
        qint64 number = 0;
    };
    // The first; none when every chunk up to the trailer reads.
    std::optional<BrokenChunk> firstBrokenChunk() const;
    // The data of a chunk read, where the file keeps it.
    QByteArrayView dataOf(const ChunkPlace& place) const;
    // Moves to the next chunk of the type and subtype; false when none is left.
    bool skipTo(qint32 type, qint32 subtype);

    Mode m_mode;
    QString m_error;
    bool m_outOfMemory = false;
    std::optional<tw::text::FileIdentity> m_identity;
    // writing
    std::unique_ptr<tw::text::ReplacementFile> m_output;
    quint32 m_runningSum = 0;
    bool m_writeFailed = false;
    // reading
    QByteArray m_smallData;
    std::vector<std::vector<qint16>> m_largeData;
    // A deque grows without copying what it holds.
    std::deque<ChunkPlace> m_places;
    // Where the trailer starts.
    qint64 m_chunkEnd = 0;
    // Where the chunks end: at the trailer, unless a head that is not valid
    // stops them before it.
    qint64 m_chainEnd = 0;
    bool m_trailerMatches = false;
    // The place of the chunk that reading goes on with.
    size_t m_next = 0;
    bool m_loaded = false;
};
