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
    if (halfFilled && !piece.isEmpty()) {
        std::memcpy(reinterpret_cast<char*>(&values.back()) + 1, piece.data(), 1);
        piece = piece.sliced(1);
        halfFilled = false;
    }
    std::array<qint16, 2048> block;
    while (piece.size() >= 2) {
        const qsizetype bytes = std::min<qsizetype>(piece.size() & ~qsizetype(1), qsizetype(sizeof(block)));
        std::memcpy(block.data(), piece.data(), size_t(bytes));
        values.insert(values.end(), block.begin(), block.begin() + bytes / 2);
        piece = piece.sliced(bytes);
    }
    if (!piece.isEmpty()) {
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
        lanes = (lanes & kEvenWords) + ((lanes >> 16) & kEvenWords);
        sum += quint32(lanes) + quint32(lanes >> 32);
    }
    for (; done < bytes.size(); ++done)
        sum += data[done];
    return sum;
}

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
    Close();
    m_error.clear();
    m_identity.reset();
    m_outOfMemory = false;
    auto output = std::make_unique<tw::text::ReplacementFile>();
    if (!output->Open(std::move(file), std::nullopt, own)) {
        m_error = output->ErrorString();
        return false;
    }
    m_output = std::move(output);
    m_runningSum = 0;
    m_writeFailed = false;
    return true;
}

template <typename OpenInput>
bool CChunkFile::openReading(OpenInput open)
{
    Close();
    m_error.clear();
    m_identity.reset();
    m_outOfMemory = false;
    // Every chunk's data is kept, so a file larger than the memory left
    // fails here; what was kept goes with the close.
    bool loaded = false;
    try {
        CFileInput input;
        if (open(input)) {
            m_identity = input.Identity();
            loaded = load(input);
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

bool CChunkFile::load(CFileInput& input)
{
    m_loaded = true;
    if (!readChunks(input)) {
        if (m_error.isEmpty())
            m_error = input.ErrorString();
        return false;
    }
    if (!m_trailerMatches) {
        // Where reading stopped tells the user what a damaged job lost.
        const std::optional<BrokenChunk> broken = firstBrokenChunk();
        m_error = broken ? QStringLiteral("chunk %1 at byte %2 is damaged, and the file's byte sum does not match")
                               .arg(broken->number)
                               .arg(broken->offset)
                         : QStringLiteral("the file's byte sum does not match");
        return false;
    }
    return true;
}

bool CChunkFile::readChunks(CFileInput& input)
{
    const qint64 size = input.Size();
    m_places.clear();
    m_next = 0;
    m_trailerMatches = false;
    if (size < kSumSize)
        return true;
    m_chunkEnd = size - kSumSize;
    quint32 fileSum = 0;
    qint64 offset = 0;
    // Recordings whose key chunk has come and whose samples have not.
    quint64 samplesAwaited = 0;
    for (;;) {
        m_chainEnd = offset;
        if (m_chunkEnd - offset < kHeadSize)
            break;
        uchar head[kHeadSize];
        if (!input.ReadInto(head, kHeadSize))
            return false;
        fileSum = ByteSum(QByteArrayView(head, kHeadSize), fileSum);
        offset += kHeadSize;
        ChunkPlace place;
        place.fileOffset = m_chainEnd;
        const Head kind = parseHead(head, m_chunkEnd - offset, samplesAwaited > 0, place);
        // A head no job holds refuses the file at once. Damage after good
        // chunks still leaves them to read; a file without one is no job,
        // whatever its trailer says.
        if (kind == Head::NoJobs || (kind == Head::Damage && m_places.empty()))
            return refuseAt(place.fileOffset);
        if (kind == Head::Damage)
            break;
        if (place.type == kSamplesType && place.subtype == kRecordingKeySubtype)
            ++samplesAwaited;
        else if (place.type == kSamplesType && place.subtype == kSamplesSubtype && samplesAwaited > 0)
            --samplesAwaited;
        quint32 dataSum = 0;
        uchar stored[kSumSize];
        if (!readData(input, place, dataSum) || !input.ReadInto(stored, kSumSize))
            return false;
        place.sum = qFromLittleEndian<quint32>(stored);
        place.sumMatches = dataSum == place.sum;
        fileSum = ByteSum(QByteArrayView(stored, kSumSize), fileSum + dataSum);
        offset += qint64(place.length) + kSumSize;
        m_places.push_back(place);
    }
    uchar trailer[kSumSize];
    if (!input.Read(m_chunkEnd - offset, [&fileSum](QByteArrayView piece) { fileSum = ByteSum(piece, fileSum); })
        || !input.ReadInto(trailer, kSumSize))
        return false;
    m_trailerMatches = fileSum == qFromLittleEndian<quint32>(trailer);
    return true;
}

bool CChunkFile::refuseAt(qint64 offset)
{
    m_error = QStringLiteral("chunk %1 at byte %2 cannot be part of a job").arg(m_places.size() + 1).arg(offset);
    return false;
}

bool CChunkFile::readData(CFileInput& input, ChunkPlace& place, quint32& dataSum)
{
    const quint32 length = place.length;
    if (!place.IsLarge()) {
        place.smallOffset = m_smallData.size();
        m_smallData.resize(m_smallData.size() + qsizetype(length));
        if (!input.ReadInto(m_smallData.data() + place.smallOffset, qsizetype(length)))
            return false;
        dataSum = ByteSum(QByteArrayView(m_smallData.constData() + place.smallOffset, qsizetype(length)));
        return true;
    }
    std::vector<qint16> values;
    values.reserve((size_t(length) + 1) / 2);
    FreshMemory::PrepareForWriting(values.data(), values.capacity() * sizeof(qint16));
    bool halfFilled = false;
    if (!input.Read(length, [&](QByteArrayView piece) {
            dataSum = ByteSum(piece, dataSum);
            appendBytes(values, piece, halfFilled);
        }))
        return false;
    place.largeIndex = quint32(m_largeData.size());
    m_largeData.push_back(std::move(values));
    return true;
}

bool CChunkFile::writeBytes(QByteArrayView bytes)
{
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
    if (!IsWriting() || !isKnownTypeAndSubtype(type, subtype) || data.size() > qsizetype(0xFFFFFFFFu)
        || (data.isEmpty() && !mayBeEmpty(type, subtype)))
        return false;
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

CChunkFile::Head CChunkFile::parseHead(const uchar* bytes, qint64 left, bool samplesAwaited, ChunkPlace& place)
{
    const qint32 type = qFromLittleEndian<qint32>(bytes);
    const qint32 subtype = qFromLittleEndian<qint32>(bytes + 4);
    const quint32 length = qFromLittleEndian<quint32>(bytes + 8);
    // Whatever its type, an empty chunk is a recording's samples or no
    // job's: zero bytes, or a trailer followed by them, read as such heads.
    if (length == 0 && !(samplesAwaited && mayBeEmpty(type, subtype)))
        return Head::NoJobs;
    // The length is checked against what is left before anything is read.
    if (!isKnownTypeAndSubtype(type, subtype) || qint64(length) + kSumSize > left)
        return Head::Damage;
    place.type = qint8(type);
    place.subtype = qint8(subtype);
    place.length = length;
    return Head::Chunk;
}

bool CChunkFile::mayBeEmpty(qint32 type, qint32 subtype)
{
    return type == kSamplesType && subtype == kSamplesSubtype;
}

std::optional<CChunkFile::BrokenChunk> CChunkFile::firstBrokenChunk() const
{
    const auto unread = std::find_if(m_places.begin(), m_places.end(),
                                     [](const ChunkPlace& place) { return !place.sumMatches; });
    if (unread != m_places.end())
        return BrokenChunk {unread->fileOffset, qint64(unread - m_places.begin()) + 1};
    if (m_chainEnd != m_chunkEnd)
        return BrokenChunk {m_chainEnd, qint64(m_places.size()) + 1};
    return std::nullopt;
}

bool CChunkFile::CanReadNextChunk() const
{
    return !IsWriting() && m_next < m_places.size() && m_places[m_next].sumMatches;
}

QByteArrayView CChunkFile::dataOf(const ChunkPlace& place) const
{
    if (!place.IsLarge())
        return QByteArrayView(m_smallData.constData() + place.smallOffset, qsizetype(place.length));
    // A large chunk whose values were handed over has none left.
    const std::vector<qint16>& values = m_largeData[place.largeIndex];
    return QByteArrayView(reinterpret_cast<const char*>(values.data()),
                          qsizetype(std::min<size_t>(place.length, 2 * values.size())));
}

bool CChunkFile::ReadNextChunkInPlace(FileChunk& head, QByteArrayView& data)
{
    if (!CanReadNextChunk())
        return false;
    const ChunkPlace& place = m_places[m_next++];
    head = place.Head();
    data = dataOf(place);
    return true;
}

bool CChunkFile::FindChunkValues(qint32 type, qint32 subtype, FileChunk& head, std::vector<qint16>& values)
{
    if (!skipTo(type, subtype) || !CanReadNextChunk())
        return false;
    const ChunkPlace& place = m_places[m_next++];
    head = place.Head();
    if (!place.IsLarge()) {
        const QByteArrayView data = dataOf(place);
        values.resize(size_t(data.size() / 2));
        std::memcpy(values.data(), data.data(), values.size() * sizeof(qint16));
    } else {
        values = std::exchange(m_largeData[place.largeIndex], {});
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
    for (; !IsWriting() && m_next < m_places.size(); ++m_next) {
        const ChunkPlace& place = m_places[m_next];
        if (place.type == type && place.subtype == subtype)
            return true;
    }
    return false;
}

bool CChunkFile::FindChunk(qint32 type, qint32 subtype, FileChunk& chunk)
{
    return skipTo(type, subtype) && ReadNextChunk(chunk);
}

void CChunkFile::Rewind()
{
    m_next = 0;
}

bool CChunkFile::WriteFileChecksum()
{
    QByteArray trailer(kSumSize, '\0');
    qToLittleEndian<quint32>(m_runningSum, trailer.data());
    return writeBytes(trailer);
}

bool CChunkFile::VerifyFileChecksum() const
{
    return !IsWriting() && m_loaded && m_trailerMatches;
}

void CChunkFile::Abandon()
{
    m_output.reset();
}

bool CChunkFile::Close()
{
    if (!IsWriting()) {
        m_smallData.clear();
        m_largeData.clear();
        m_places.clear();
        m_next = 0;
        m_chainEnd = 0;
        m_chunkEnd = 0;
        m_trailerMatches = false;
        m_loaded = false;
        return true;
    }
    if (!m_output)
        return false;
    const bool trailerWritten = WriteFileChecksum();
    bool committed = false;
    if (trailerWritten && !m_writeFailed) {
        committed = m_output->Commit();
        m_identity = m_output->Committed();
        if (!committed)
            m_error = m_output->ErrorString();
    }
    m_output.reset();
    return committed;
}
