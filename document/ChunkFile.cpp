#include "document/ChunkFile.h"

#include <QFile>
#include <QtEndian>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isKnownTypeAndSubtype(qint32 type, qint32 subtype)
{
    return type >= 0 && type <= CChunkFile::kLastType && subtype >= 0 && subtype <= CChunkFile::kLastSubtype;
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A file descriptor closed when it goes out of scope.
class Descriptor
{
public:
    explicit Descriptor(int descriptor) : m_descriptor(descriptor) {}
    ~Descriptor()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_descriptor; }

private:
    int m_descriptor;
};

// The whole of a regular file, read straight into one buffer of the size the
// file has. The file is opened without blocking, so that a FIFO without a
// writer cannot hold the program, and anything but a regular file is refused
// before a byte is read: a device such as /dev/zero never ends. A file that
// shrinks while it is read gives what it still held.
bool readRegularFile(const QString& path, QByteArray& contents, QString& error)
{
    const Descriptor file(::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
        error = systemError();
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = QStringLiteral("not a regular file");
        return false;
    }
    contents = QByteArray(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < contents.size()) {
        const ssize_t got = ::read(file.get(), contents.data() + filled, size_t(contents.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = systemError();
            contents.clear();
            return false;
        }
        if (got == 0)
            break;
        filled += got;
    }
    contents.truncate(filled);
    return true;
}

}

CChunkFile::CChunkFile(bool writing)
    : m_mode(writing ? kWriting : kReading)
{
}

CChunkFile::~CChunkFile()
{
    // An abandoned save leaves the old file as it was.
    if (m_output)
        m_output->cancelWriting();
}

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
    Close();
    m_error.clear();
    if (IsWriting()) {
        auto output = std::make_unique<QSaveFile>(path);
        // Unbuffered, so that a full disk shows at the chunk that met it.
        if (!output->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            m_error = output->errorString();
            return false;
        }
        m_output = std::move(output);
        m_runningSum = 0;
        m_writeFailed = false;
        return true;
    }
    if (!load(path)) {
        Close();
        return false;
    }
    return true;
}

bool CChunkFile::load(const QString& path)
{
    if (!readRegularFile(path, m_contents, m_error))
        return false;
    m_loaded = true;
    placeChunks();
    if (!m_trailerMatches) {
        m_error = QStringLiteral("the file's byte sum does not match");
        return false;
    }
    return true;
}

void CChunkFile::placeChunks()
{
    m_places.clear();
    m_next = 0;
    m_trailerMatches = false;
    if (m_contents.size() < kSumSize)
        return;
    const auto* bytes = reinterpret_cast<const uchar*>(m_contents.constData());
    quint32 fileSum = 0;
    qsizetype offset = 0;
    FileChunk head;
    while (headAt(offset, head)) {
        const qsizetype sumOffset = offset + kHeadSize + qsizetype(head.length);
        const quint32 dataSum = ByteSum(QByteArrayView(bytes + offset + kHeadSize, qsizetype(head.length)));
        m_places.push_back({offset, dataSum == qFromLittleEndian<quint32>(bytes + sumOffset)});
        fileSum = ByteSum(QByteArrayView(bytes + offset, kHeadSize), fileSum) + dataSum;
        fileSum = ByteSum(QByteArrayView(bytes + sumOffset, kSumSize), fileSum);
        offset = sumOffset + kSumSize;
    }
    m_chainEnd = offset;
    fileSum = ByteSum(QByteArrayView(bytes + offset, chunkEnd() - offset), fileSum);
    m_trailerMatches = fileSum == qFromLittleEndian<quint32>(bytes + chunkEnd());
}

bool CChunkFile::writeBytes(QByteArrayView bytes)
{
    if (!m_output || m_writeFailed)
        return false;
    if (m_output->write(bytes.data(), bytes.size()) != bytes.size()) {
        m_writeFailed = true;
        m_error = m_output->errorString();
        return false;
    }
    m_runningSum = ByteSum(bytes, m_runningSum);
    return true;
}

bool CChunkFile::WriteChunk(qint32 type, qint32 subtype, QByteArrayView data)
{
    if (!IsWriting() || !isKnownTypeAndSubtype(type, subtype) || data.size() > qsizetype(0xFFFFFFFFu))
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

bool CChunkFile::headAt(qsizetype offset, FileChunk& chunk) const
{
    if (chunkEnd() - offset < kHeadSize)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(m_contents.constData()) + offset;
    chunk.type = qFromLittleEndian<qint32>(bytes);
    chunk.subtype = qFromLittleEndian<qint32>(bytes + 4);
    chunk.length = qFromLittleEndian<quint32>(bytes + 8);
    if (!isKnownTypeAndSubtype(chunk.type, chunk.subtype))
        return false;
    // The length is checked against what is left before anything is copied.
    const qsizetype left = chunkEnd() - offset - kHeadSize;
    return qint64(chunk.length) + kSumSize <= left;
}

bool CChunkFile::CanReadNextChunk() const
{
    return !IsWriting() && m_next < m_places.size() && m_places[m_next].sumMatches;
}

bool CChunkFile::ReadNextChunkInPlace(FileChunk& head, QByteArrayView& data)
{
    if (!CanReadNextChunk())
        return false;
    const qsizetype offset = m_places[m_next].offset;
    FileChunk found;
    headAt(offset, found);
    data = QByteArrayView(m_contents.constData() + offset + kHeadSize, qsizetype(found.length));
    found.sum = qFromLittleEndian<quint32>(data.data() + data.size());
    head = std::move(found);
    ++m_next;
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
    FileChunk head;
    for (; !IsWriting() && m_next < m_places.size(); ++m_next) {
        headAt(m_places[m_next].offset, head);
        if (head.type == type && head.subtype == subtype)
            return true;
    }
    return false;
}

bool CChunkFile::FindChunk(qint32 type, qint32 subtype, FileChunk& chunk)
{
    return skipTo(type, subtype) && ReadNextChunk(chunk);
}

bool CChunkFile::FindChunkInPlace(qint32 type, qint32 subtype, FileChunk& head, QByteArrayView& data)
{
    return skipTo(type, subtype) && ReadNextChunkInPlace(head, data);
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
    if (m_output)
        m_output->cancelWriting();
    m_output.reset();
}

bool CChunkFile::Close()
{
    if (!IsWriting()) {
        m_contents.clear();
        m_places.clear();
        m_next = 0;
        m_chainEnd = 0;
        m_trailerMatches = false;
        m_loaded = false;
        return true;
    }
    if (!m_output)
        return false;
    const bool trailerWritten = WriteFileChecksum();
    bool committed = false;
    if (trailerWritten && !m_writeFailed) {
        committed = m_output->commit();
        if (!committed)
            m_error = m_output->errorString();
    } else {
        m_output->cancelWriting();
    }
    m_output.reset();
    return committed;
}
