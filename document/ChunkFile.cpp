/*
 * Writes and reads a job file as a run of summed chunks closed by a trailer. An object is fixed to
 * one direction when it is constructed. Writing goes through Open, WriteChunk for each chunk and
 * then Close, which adds the trailer and commits; a running sum grows with each successful write.
 * Reading does its checking inside Open, which loads the chunks into m_kept and m_large. The later
 * read and find calls walk these with the cursor m_next, which moves forward until Rewind.
 */
#include "document/ChunkFile.h"

#include "document/FileInput.h"
#include "document/FreshMemory.h"
#include "platform/text/ReplacementFile.h"
#include "platform/text/WriteTarget.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

namespace {

bool isKnownTypeAndSubtype(qint32 type, qint32 subtype)
{
    return type >= 0 && type <= CChunkFile::kLastType && subtype >= 0 && subtype <= CChunkFile::kLastSubtype;
}

// Appends bytes to 16-bit values that hold the bytes in the file's order; a
// value whose two bytes come in different pieces is completed by the second.
// Whole values go through a small array that stays in the cache, so that
// the values' fresh memory is written once instead of cleared first.
void appendBytes(std::vector<qint16>& values, QByteArrayView piece, bool& halfFilled)
{
    // The value left half filled by an earlier piece takes this piece's first byte as its second;
    // an empty piece leaves it waiting.
    if (halfFilled && !piece.isEmpty()) {
        std::memcpy(reinterpret_cast<char*>(&values.back()) + 1, piece.data(), 1);
        piece = piece.sliced(1);
        halfFilled = false;
    }
    std::array<qint16, 2048> block;
    while (piece.size() >= 2) {
        // Rounded down to an even count of at most 4096 bytes: a piece of 5001 bytes goes as 4096,
        // then 904, and leaves one byte over.
        const qsizetype bytes = std::min<qsizetype>(piece.size() & ~qsizetype(1), qsizetype(sizeof(block)));
        std::memcpy(block.data(), piece.data(), size_t(bytes));
        values.insert(values.end(), block.begin(), block.begin() + bytes / 2);
        piece = piece.sliced(bytes);
    }
    if (!piece.isEmpty()) {
        // The second byte stays zero until the next piece fills it, or for good when the chunk's
        // length is odd.
        values.push_back(0);
        std::memcpy(&values.back(), piece.data(), 1);
        halfFilled = true;
    }
}

}

CChunkFile::CChunkFile(bool writing)
    : m_mode(writing ? kWriting : kReading)
{
}

// An abandoned save leaves the old file as it was.
CChunkFile::~CChunkFile() = default;

bool CChunkFile::IsOpen() const
{
    return IsWriting() ? m_output != nullptr : m_loaded;
}

// The sum is a plain addition, so a long run may be summed in pieces, either carried on through
// `start` or added up afterwards. The machine's byte order does not matter for the same reason.
quint32 CChunkFile::ByteSum(QByteArrayView bytes, quint32 start)
{
    // Eight bytes at a time: the even and the odd bytes of a 64-bit word are
    // added into four 16-bit lanes, which hold the sum of 128 words without
    // carrying into each other (128 x 2 x 255 < 2^16), and are added up
    // after each run of words. The compiler turns the run into vector
    // additions.
    constexpr quint64 kEvenBytes = 0x00FF00FF00FF00FFull;
    constexpr quint64 kEvenWords = 0x0000FFFF0000FFFFull;
    constexpr qsizetype kRun = 128 * 8;
    const auto* data = reinterpret_cast<const uchar*>(bytes.data());
    quint32 sum = start;
    qsizetype done = 0;
    for (; bytes.size() - done >= kRun; done += kRun) {
        quint64 lanes = 0;
        for (qsizetype word = 0; word < kRun; word += 8) {
            const quint64 eight = qFromUnaligned<quint64>(data + done + word);
            lanes += (eight & kEvenBytes) + ((eight >> 8) & kEvenBytes);
        }
        // Neighbouring lanes are added in pairs into two 32-bit halves, because the sum of two
        // full lanes no longer fits in 16 bits.
        lanes = (lanes & kEvenWords) + ((lanes >> 16) & kEvenWords);
        sum += quint32(lanes) + quint32(lanes >> 32);
    }
    // The rest, fewer than 1024 bytes, is added one by one.
    for (; done < bytes.size(); ++done)
        sum += data[done];
    return sum;
}

// The chunk must already reach to the end of the field: the copy does not grow it, and
// ReadTextField searches the field without checking the chunk's size.
void CChunkFile::PutTextField(QByteArray& chunk, int offset, int width, const QByteArray& text)
{
    std::memcpy(chunk.data() + offset, text.constData(), size_t(qMin<qsizetype>(text.size(), width)));
}

QByteArray CChunkFile::ReadTextField(const QByteArray& chunk, int offset, int width)
{
    const char* field = chunk.constData() + offset;
    const auto* nul = static_cast<const char*>(std::memchr(field, 0, size_t(width)));
    return QByteArray(field, nul ? nul - field : width);
}

bool CChunkFile::Open(const QString& path)
{
    if (IsWriting())
        return openWriting(tw::text::WriteTarget(path), nullptr);
    return openReading([&path](CFileInput& input) { return input.Open(path); });
}

bool CChunkFile::Open(const tw::text::WriteTarget& file, tw::text::GuardedFile* own)
{
    if (IsWriting())
        return openWriting(file.Duplicate(), own);
    return openReading([&file](CFileInput& input) { return input.Open(file); });
}

bool CChunkFile::openWriting(tw::text::WriteTarget file, tw::text::GuardedFile* own)
{
    // A save still open on this object is finished and committed by this Close, not dropped;
    // Abandon must come first to drop it. The error and identity are cleared afterwards because
    // Close may set them.
    Close();
    m_error.clear();
    m_identity.reset();
    m_outOfMemory = false;
    auto output = std::make_unique<tw::text::ReplacementFile>();
    if (!output->Open(std::move(file), std::nullopt, own)) {
        m_error = output->ErrorString();
        return false;
    }
    // Set only once the output has opened, so that IsOpen and writeBytes never meet one that
    // failed to open.
    m_output = std::move(output);
    m_runningSum = 0;
    m_writeFailed = false;
    return true;
}

// The two Open overloads differ only in how they open the input, so that step comes in as a
// callable.
template <typename OpenInput>
bool CChunkFile::openReading(OpenInput open)
{
    Close();
    m_error.clear();
    m_damagedChunk.reset();
    m_identity.reset();
    m_outOfMemory = false;
    // Every chunk's data is kept, so a file larger than the memory left
    // fails here; what was kept goes with the close.
    bool loaded = false;
    try {
        CFileInput input;
        if (open(input)) {
            m_identity = input.Identity();
            m_loaded = true;
            loaded = readChunks(input);
            // A refusal has already put its own words in m_error; an empty one means that reading
            // the input itself failed.
            if (!loaded && m_error.isEmpty())
                m_error = input.ErrorString();
        }
        else
            m_error = input.ErrorString();
    } catch (const std::bad_alloc&) {
        m_outOfMemory = true;
        m_error = QStringLiteral("not enough memory");
    }
    if (!loaded) {
        Close();
        return false;
    }
    return true;
}

bool CChunkFile::readChunks(CFileInput& input)
{
    const qint64 size = input.Size();
    quint32 fileSum = 0;
    qint64 offset = 0;
    // Recordings whose key chunk has come and whose samples have not.
    quint64 samplesAwaited = 0;
    for (qint64 number = 1;; ++number) {
        const qint64 left = size - offset;
        // Four bytes or fewer are taken for the trailer. From 5 to 11 are too many for a trailer
        // and too few for a head, so they count as a chunk that runs past the end.
        if (left <= kSumSize)
            return readTrailer(input, left, fileSum);
        if (left < kHeadSize)
            return refuseChunk(number, offset, ChunkFault::PastTheEnd);
        uchar bytes[kHeadSize];
        if (!input.ReadInto(bytes, kHeadSize))
            return false;
        ChunkHead head;
        switch (parseHead(bytes, left - kHeadSize, samplesAwaited > 0, head)) {
        case Head::Chunk: break;
        case Head::Unknown: return refuseChunk(number, offset, ChunkFault::Damaged);
        case Head::NeverWritten: return refuseChunk(number, offset, ChunkFault::NeverWritten);
        case Head::PastEnd: return refuseChunk(number, offset, ChunkFault::PastTheEnd);
        }
        // parseHead lets samples through only while the count is above zero, so the decrement
        // cannot wrap. Two keys followed by two samples chunks pass; a third samples chunk is
        // refused.
        if (head.type == kSamplesType && head.subtype == kRecordingKeySubtype)
            ++samplesAwaited;
        else if (head.type == kSamplesType && head.subtype == kSamplesSubtype)
            --samplesAwaited;
        quint32 dataSum = 0;
        uchar stored[kSumSize];
        if (!readData(input, head, dataSum) || !input.ReadInto(stored, kSumSize))
            return false;
        if (dataSum != qFromLittleEndian<quint32>(stored))
            return refuseChunk(number, offset, ChunkFault::Damaged);
        // The data is not summed again; its sum is added between the head and the stored sum. For
        // type 2, subtype 1 and the data bytes 1 and 2, the head adds 2 + 1 + 2 = 5, the data 3
        // and the stored sum's bytes 3, so the file's sum grows by 11.
        fileSum = ByteSum(QByteArrayView(stored, kSumSize), ByteSum(QByteArrayView(bytes, kHeadSize), fileSum) + dataSum);
        offset += kHeadSize + qint64(head.length) + kSumSize;
    }
}

bool CChunkFile::readTrailer(CFileInput& input, qint64 left, quint32 fileSum)
{
    const qint64 end = input.Size();
    if (left < kSumSize) {
        m_error = left == 0 ? QStringLiteral("the file ends at byte %1 without its byte sum").arg(end)
                            : QStringLiteral("the file ends at byte %1 within its byte sum").arg(end);
        return false;
    }
    uchar trailer[kSumSize];
    if (!input.ReadInto(trailer, kSumSize))
        return false;
    // A save closed without any chunk is just four zero bytes, and passes here as a file of no
    // chunks.
    if (fileSum != qFromLittleEndian<quint32>(trailer)) {
        m_error = QStringLiteral("the file's byte sum does not match");
        return false;
    }
    return true;
}

bool CChunkFile::refuseChunk(qint64 number, qint64 offset, ChunkFault fault)
{
    m_damagedChunk = DamagedChunk {number, offset, fault};
    m_error = QStringLiteral("chunk %1 at byte %2 %3").arg(number).arg(offset).arg(FaultText(fault));
    return false;
}

QString CChunkFile::FaultText(ChunkFault fault)
{
    switch (fault) {
    case ChunkFault::Damaged: break;
    case ChunkFault::PastTheEnd: return QStringLiteral("runs past the end of the file");
    case ChunkFault::NeverWritten: return QStringLiteral("cannot be part of a job");
    }
    return QStringLiteral("is damaged");
}

bool CChunkFile::readData(CFileInput& input, const ChunkHead& head, quint32& dataSum)
{
    // Type 1 with subtype 3 packs to 13. The highest pair, 9 and 9, gives 99, which stays below
    // kLargeMark (128), so the mark never mixes with the code.
    const uchar code = uchar(head.type * (kLastSubtype + 1) + head.subtype);
    if (!head.IsLarge()) {
        uchar* kept = keep(kKeptHeadSize + qsizetype(head.length));
        kept[0] = code;
        // Two bytes are enough because a chunk of 65536 bytes or more is large and does not come
        // this way.
        qToLittleEndian<quint16>(quint16(head.length), kept + 1);
        if (!input.ReadInto(kept + kKeptHeadSize, qsizetype(head.length)))
            return false;
        dataSum = ByteSum(QByteArrayView(kept + kKeptHeadSize, qsizetype(head.length)));
        return true;
    }
    LargeChunk large;
    large.length = head.length;
    // Rounded up for an odd last byte, so that the array need not move while it fills: 65537 bytes
    // take 32769 values.
    large.values.reserve((size_t(head.length) + 1) / 2);
    FreshMemory::PrepareForWriting(large.values.data(), large.values.capacity() * sizeof(qint16));
    bool halfFilled = false;
    if (!input.Read(head.length, [&](QByteArrayView piece) {
            dataSum = ByteSum(piece, dataSum);
            appendBytes(large.values, piece, halfFilled);
        }))
        return false;
    large.sum = dataSum;
    // m_large and the marked bytes in m_kept grow in step and in file order. The cursor finds a
    // large chunk's values by counting the marks it has passed, so neither may be added without
    // the other.
    m_large.push_back(std::move(large));
    *keep(1) = code | kLargeMark;
    return true;
}

uchar* CChunkFile::keep(qsizetype count)
{
    // Grown by doubling, so that many tiny chunks cost one copy each on
    // the whole.
    const qsizetype end = m_keptEnd + count;
    if (end > m_kept.size())
        m_kept.resize(std::max(end, 2 * m_kept.size()));
    // The pointer holds only until the next call, which may move the buffer. The caller fills the
    // room at once.
    uchar* kept = reinterpret_cast<uchar*>(m_kept.data()) + m_keptEnd;
    m_keptEnd = end;
    return kept;
}

bool CChunkFile::writeBytes(QByteArrayView bytes)
{
    // After one failed write nothing more is written, and Close will not commit, so a file with a
    // gap cannot replace the target.
    if (!m_output || m_writeFailed)
        return false;
    // Each piece goes to the disk at once, so that a full disk shows at the
    // chunk that met it.
    if (!m_output->Write(bytes) || !m_output->Flush()) {
        m_writeFailed = true;
        m_error = m_output->ErrorString();
        return false;
    }
    m_runningSum = ByteSum(bytes, m_runningSum);
    return true;
}

bool CChunkFile::WriteChunk(qint32 type, qint32 subtype, QByteArrayView data)
{
    // These tests match those that parseHead makes on reading, except for order: the caller must
    // write a recording's key before its samples, or the file will not open again.
    if (!IsWriting() || !isKnownTypeAndSubtype(type, subtype) || data.size() > qsizetype(0xFFFFFFFFu)
        || (data.isEmpty() && !mayBeEmpty(type, subtype)))
        return false;
    // Head, data and sum go out as one piece. Three data bytes make 19: the head at 0 to 11, the
    // data at 12 to 14 and the sum at 15 to 18.
    QByteArray framed(kHeadSize + data.size() + kSumSize, '\0');
    auto* bytes = reinterpret_cast<uchar*>(framed.data());
    qToLittleEndian<qint32>(type, bytes);
    qToLittleEndian<qint32>(subtype, bytes + 4);
    qToLittleEndian<quint32>(quint32(data.size()), bytes + 8);
    if (!data.isEmpty())
        std::memcpy(bytes + kHeadSize, data.data(), data.size());
    qToLittleEndian<quint32>(ByteSum(data), bytes + kHeadSize + data.size());
    return writeBytes(framed);
}

CChunkFile::Head CChunkFile::parseHead(const uchar* bytes, qint64 left, bool samplesAwaited, ChunkHead& head)
{
    head.type = qFromLittleEndian<qint32>(bytes);
    head.subtype = qFromLittleEndian<qint32>(bytes + 4);
    head.length = qFromLittleEndian<quint32>(bytes + 8);
    // Zero bytes, or a trailer followed by them, read as heads of empty
    // chunks, whatever their type; samples without a key could claim any
    // length.
    const bool samples = head.type == kSamplesType && head.subtype == kSamplesSubtype;
    // This comes before the test of the type, so that a trailer followed by zeros, whose sum may
    // read as an unknown type, is still reported as NeverWritten.
    if ((head.length == 0 && !mayBeEmpty(head.type, head.subtype)) || (samples && !samplesAwaited))
        return Head::NeverWritten;
    if (!isKnownTypeAndSubtype(head.type, head.subtype))
        return Head::Unknown;
    // The length is checked against what is left before anything is read.
    if (qint64(head.length) + kSumSize > left)
        return Head::PastEnd;
    return Head::Chunk;
}

bool CChunkFile::mayBeEmpty(qint32 type, qint32 subtype)
{
    return type == kSamplesType && subtype == kSamplesSubtype;
}

void CChunkFile::takeKept(KeptPlace& place, FileChunk& head, QByteArrayView& data) const
{
    const auto* kept = reinterpret_cast<const uchar*>(m_kept.constData() + place.kept);
    // With the mark off, the code splits back into its parts: 13 gives type 1 and subtype 3.
    const int code = kept[0] & ~kLargeMark;
    head.type = code / (kLastSubtype + 1);
    head.subtype = code % (kLastSubtype + 1);
    head.data.clear();
    if (kept[0] & kLargeMark) {
        // A large chunk whose values were handed over has none left.
        const LargeChunk& large = m_large[place.large++];
        head.length = large.length;
        head.sum = large.sum;
        // For an odd length the values hold one byte more than the chunk, so the length bounds the
        // view. Once the values are handed over, their size of zero does.
        data = QByteArrayView(reinterpret_cast<const char*>(large.values.data()),
                              qsizetype(std::min<size_t>(large.length, 2 * large.values.size())));
        place.kept += 1;
        return;
    }
    head.length = qFromLittleEndian<quint16>(kept + 1);
    data = QByteArrayView(kept + kKeptHeadSize, qsizetype(head.length));
    // Small chunks are kept without their sum. Worked out again, it equals the stored one, since
    // Open refuses a chunk where the two differ.
    head.sum = ByteSum(data);
    place.kept += kKeptHeadSize + head.length;
}

bool CChunkFile::ReadNextChunkInPlace(FileChunk& head, QByteArrayView& data)
{
    if (IsWriting() || AtEnd())
        return false;
    takeKept(m_next, head, data);
    return true;
}

bool CChunkFile::FindChunkValues(qint32 type, qint32 subtype, FileChunk& head, std::vector<qint16>& values)
{
    if (!skipTo(type, subtype))
        return false;
    // The mark and the index are read first, because takeKept moves m_next past the chunk.
    const bool large = uchar(m_kept.constData()[m_next.kept]) & kLargeMark;
    const size_t largeIndex = m_next.large;
    QByteArrayView data;
    takeKept(m_next, head, data);
    if (!large) {
        values.resize(size_t(data.size() / 2));
        std::memcpy(values.data(), data.data(), values.size() * sizeof(qint16));
    } else {
        // The emptied entry stays in m_large, since the chunks after it are found by their index.
        values = std::exchange(m_large[largeIndex].values, {});
        // Cuts off the half value of an odd last byte: a length of 65537 has 32769 values, of
        // which 32768 remain.
        values.resize(std::min<size_t>(values.size(), head.length / 2));
    }
    // The values hold the file's bytes, little-endian.
    qFromLittleEndian<qint16>(values.data(), qsizetype(values.size()), values.data());
    return true;
}

bool CChunkFile::ReadNextChunk(FileChunk& chunk)
{
    QByteArrayView data;
    if (!ReadNextChunkInPlace(chunk, data))
        return false;
    chunk.data = data.toByteArray();
    return true;
}

bool CChunkFile::skipTo(qint32 type, qint32 subtype)
{
    if (IsWriting())
        return false;
    const int wanted = type * (kLastSubtype + 1) + subtype;
    while (!AtEnd()) {
        const auto* kept = reinterpret_cast<const uchar*>(m_kept.constData() + m_next.kept);
        if ((kept[0] & ~kLargeMark) == wanted)
            return true;
        // A large chunk takes one byte of m_kept and a small one three bytes and its data. Both
        // parts of the cursor must move together, or later large chunks would get each other's
        // values.
        if (kept[0] & kLargeMark) {
            ++m_next.large;
            m_next.kept += 1;
        } else
            m_next.kept += kKeptHeadSize + qFromLittleEndian<quint16>(kept + 1);
    }
    // A failed search leaves the cursor at the end, so further searches find nothing until Rewind.
    return false;
}

bool CChunkFile::FindChunk(qint32 type, qint32 subtype, FileChunk& chunk)
{
    return skipTo(type, subtype) && ReadNextChunk(chunk);
}

void CChunkFile::Rewind()
{
    m_next = {};
}

// Close writes the trailer through this. Called separately before Close, it would leave eight
// bytes behind the last chunk, and the file would be refused on reading.
bool CChunkFile::WriteFileChecksum()
{
    QByteArray trailer(kSumSize, '\0');
    qToLittleEndian<quint32>(m_runningSum, trailer.data());
    return writeBytes(trailer);
}

bool CChunkFile::VerifyFileChecksum() const
{
    return !IsWriting() && m_loaded;
}

void CChunkFile::Abandon()
{
    // With no output left, a Close that follows returns false and commits nothing.
    m_output.reset();
}

bool CChunkFile::Close()
{
    if (!IsWriting()) {
        // The error, the damaged chunk and the identity are left alone, so that a caller can still
        // ask about an Open that failed.
        m_kept = QByteArray();
        m_keptEnd = 0;
        m_large.clear();
        m_next = {};
        m_loaded = false;
        return true;
    }
    if (!m_output)
        return false;
    const bool trailerWritten = WriteFileChecksum();
    bool committed = false;
    // Commit is reached only when every write, the trailer's included, went through.
    if (trailerWritten && !m_writeFailed) {
        committed = m_output->Commit();
        m_identity = m_output->Committed();
        if (!committed)
            m_error = m_output->ErrorString();
    }
    m_output.reset();
    return committed;
}
