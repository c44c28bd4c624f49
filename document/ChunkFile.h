#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include "platform/text/WriteTarget.h"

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
// behind it, adds up with the heads and the stored sums to the file's sum,
// checked against the trailer.
//
// A job file comes from anybody, so no byte of it is believed before it is
// checked, and reading stops at the first that shows damage, however large
// the file is: a head whose type or subtype is not known, a chunk that runs
// past the end of the file (checked before its data is read or memory is
// taken for it), a chunk whose data does not match its sum, a file that ends
// within its trailer, or a head of a chunk no save writes: a chunk without
// data other than a recording's samples, or samples that follow no
// recording's key. A file of zero bytes, or a job followed by zero bytes or
// by holes, is made of such heads. A damaged file is refused whole, named
// with the place of its damage; what came before the damage is not opened,
// since the trailer that would vouch for it lies beyond. Only a file whose
// chunks all read is summed to its end, and refused when its trailer does
// not match.
//
// So refusing a damaged file costs no more than reading what came before
// the damage, and what the reader keeps is smaller than the file: each small
// chunk's data behind three bytes that say its type, subtype and length, one
// after another in one buffer; each large chunk (a recording's samples) in
// an array of 16-bit values of its own, which a reader can take over as it
// stands.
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

    // Writing: starts the replacement of the file at `path`. Reading: reads
    // every chunk of the file and verifies its trailer. False when either
    // fails; reading refuses anything but a regular file (a FIFO, a device,
    // a folder) without waiting for it or reading from it, and a damaged
    // file at its damage (see above), with the place in ErrorString.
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

    // The next chunk of a file opened for reading; false after the last.
    bool ReadNextChunk(FileChunk& chunk);
    // As ReadNextChunk, but the data stays where the file keeps it: `data`
    // is valid until the file is closed or opened again, and `head.data` is
    // left empty.
    bool ReadNextChunkInPlace(FileChunk& head, QByteArrayView& data);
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
    // when the file opened, which it does only when its last four bytes hold
    // the sum of every byte before them.
    bool WriteFileChecksum();
    bool VerifyFileChecksum() const;

    // Writing: appends the trailer and puts the file in place of the old one;
    // false (old file untouched) when any write, the flush or the rename
    // failed. Reading: forgets the file. A second call does nothing.
    bool Close();

    // Writing: drops what was written; the old file stays as it was.
    void Abandon();
    // Reading: true when every chunk was read.
    bool AtEnd() const { return m_next.kept == size_t(m_keptEnd); }

    QString ErrorString() const { return m_error; }
    // Reading: where the last Open found the file damaged, when it was at a
    // chunk: the chunk's number (the first is 1), the byte its head begins
    // at, and what is wrong with it.
    enum class ChunkFault { Damaged, PastTheEnd, NeverWritten };
    struct DamagedChunk
    {
        qint64 number = 0;
        qint64 offset = 0;
        ChunkFault fault = ChunkFault::Damaged;
    };
    std::optional<DamagedChunk> GetDamagedChunk() const { return m_damagedChunk; }
    // What is wrong with such a chunk, in the words that follow "chunk N".
    static QString FaultText(ChunkFault fault);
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
    // A kept chunk begins with a byte of its type and subtype, with this bit
    // set for a large chunk, and a small chunk's length follows in two bytes.
    static constexpr uchar kLargeMark = 0x80;
    static constexpr int kKeptHeadSize = 3;

    // A chunk's head as read from the file.
    struct ChunkHead
    {
        qint32 type = 0;
        qint32 subtype = 0;
        quint32 length = 0;

        bool IsLarge() const { return length >= kLargeChunk; }
    };
    enum class Head {
        Chunk,        // a chunk's, read on
        Unknown,      // its type or subtype is not known
        NeverWritten, // a chunk no save writes: empty other than a
                      // recording's samples, or samples without a key
        PastEnd,      // its data and sum would run past the end of the file
    };
    // The head in `bytes`, `left` bytes before the end of the file after it;
    // `samplesAwaited` when a recording's key chunk came without samples yet.
    static Head parseHead(const uchar* bytes, qint64 left, bool samplesAwaited, ChunkHead& head);
    // A large chunk kept: its length, its sum and its values, which a
    // reader may take over.
    struct LargeChunk
    {
        quint32 length = 0;
        quint32 sum = 0;
        std::vector<qint16> values;
    };
    // Where reading goes on among the chunks kept: a byte of m_kept and the
    // number of the large chunks passed.
    struct KeptPlace
    {
        size_t kept = 0;
        size_t large = 0;
    };

    bool writeBytes(QByteArrayView bytes);
    bool openWriting(tw::text::WriteTarget file, tw::text::GuardedFile* own);
    // Reads the file `open` opens, keeping a bad allocation's reason.
    template <typename OpenInput>
    bool openReading(OpenInput open);
    // Reads and keeps every chunk from the file's start, summing each byte
    // once, and checks the trailer. False at the first damage, or when the
    // file cannot be read.
    bool readChunks(CFileInput& input);
    // Reads the data of the chunk whose head was read and keeps it.
    bool readData(CFileInput& input, const ChunkHead& head, quint32& dataSum);
    // Room for `count` more bytes at the end of those kept.
    uchar* keep(qsizetype count);
    // Checks the `left` bytes after the last chunk as the file's trailer.
    bool readTrailer(CFileInput& input, qint64 left, quint32 fileSum);
    // Refuses the file at the chunk numbered `number` (counted from 1)
    // whose head begins at `offset`, for `fault`.
    bool refuseChunk(qint64 number, qint64 offset, ChunkFault fault);
    // Whether a chunk of this type and subtype may hold no data.
    static bool mayBeEmpty(qint32 type, qint32 subtype);
    // The kept chunk at `place`, which then moves past it.
    void takeKept(KeptPlace& place, FileChunk& head, QByteArrayView& data) const;
    // Moves to the next chunk of the type and subtype; false when none is left.
    bool skipTo(qint32 type, qint32 subtype);

    Mode m_mode;
    QString m_error;
    std::optional<DamagedChunk> m_damagedChunk;
    bool m_outOfMemory = false;
    std::optional<tw::text::FileIdentity> m_identity;
    // writing
    std::unique_ptr<tw::text::ReplacementFile> m_output;
    quint32 m_runningSum = 0;
    bool m_writeFailed = false;
    // reading: the chunks kept take the first m_keptEnd bytes of m_kept
    QByteArray m_kept;
    qsizetype m_keptEnd = 0;
    std::vector<LargeChunk> m_large;
    KeptPlace m_next;
    bool m_loaded = false;
};
