#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QSaveFile>
#include <QString>

#include <memory>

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
// good one. Reading takes the whole file into memory, checks the trailer and
// then checks every chunk's length against the bytes left before anything
// is copied.
class CChunkFile
{
public:
    static constexpr qint32 kLastType = 9;
    static constexpr qint32 kLastSubtype = 9;
    static constexpr int kHeadSize = 12;
    static constexpr int kSumSize = 4;

    explicit CChunkFile(bool writing);
    virtual ~CChunkFile();

    CChunkFile(const CChunkFile&) = delete;
    CChunkFile& operator=(const CChunkFile&) = delete;

    bool IsWriting() const { return m_mode == kWriting; }
    bool IsOpen() const;

    // Writing: starts the replacement of the file at `path`. Reading: loads
    // the file and verifies its trailer. False when either fails.
    bool Open(const QString& path);

    // False, with nothing written, when the chunk file is not open for
    // writing, the type or subtype lies outside 0 to 9, or the write failed.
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
    // Whether ReadNextChunk would succeed, without moving on.
    bool CanReadNextChunk() const;
    // Skips chunks of other types and subtypes and reads the first match as
    // ReadNextChunk does.
    bool FindChunk(qint32 type, qint32 subtype, FileChunk& chunk);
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
    bool AtEnd() const { return m_loaded && m_position == chunkEnd(); }

    QString ErrorString() const { return m_error; }

    static quint32 ByteSum(QByteArrayView bytes, quint32 start = 0);

    // A fixed-width text field of a chunk: the text and a zero when it is
    // shorter than the field, else the field filled with its first
    // characters. Put leaves the rest of the field as it is (zero in a new
    // chunk); Read takes the bytes up to the first zero, at most `width`.
    static void PutTextField(QByteArray& chunk, int offset, int width, const QByteArray& text);
    static QByteArray ReadTextField(const QByteArray& chunk, int offset, int width);

private:
    enum Mode { kWriting = 1, kReading = 2 };

    bool writeBytes(QByteArrayView bytes);
    // Head of the chunk at `offset`, or false when no valid head fits.
    bool peekHead(qsizetype offset, FileChunk& chunk, qsizetype& next) const;
    // Head and verified data of the chunk at the read position.
    bool peekChunk(FileChunk& chunk, qsizetype& next) const;
    qsizetype chunkEnd() const { return m_contents.size() - kSumSize; }

    Mode m_mode;
    QString m_error;
    // writing
    std::unique_ptr<QSaveFile> m_output;
    quint32 m_runningSum = 0;
    bool m_writeFailed = false;
    // reading
    QByteArray m_contents;
    qsizetype m_position = 0;
    bool m_loaded = false;
};
