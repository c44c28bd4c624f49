#include "document/ChunkFile.h"

#include <QFile>
#include <QtEndian>

#include <cstring>

namespace {

bool isKnownTypeAndSubtype(qint32 type, qint32 subtype)
{
    return type >= 0 && type <= CChunkFile::kLastType && subtype >= 0 && subtype <= CChunkFile::kLastSubtype;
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
    quint32 sum = start;
    for (char byte : bytes)
        sum += static_cast<uchar>(byte);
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
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly)) {
        m_error = input.errorString();
        return false;
    }
    m_contents = input.readAll();
    if (input.error() != QFileDevice::NoError) {
        m_error = input.errorString();
        m_contents.clear();
        return false;
    }
    m_position = 0;
    m_loaded = true;
    if (!VerifyFileChecksum()) {
        m_error = QStringLiteral("the file's byte sum does not match");
        Close();
        return false;
    }
    return true;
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

bool CChunkFile::peekHead(qsizetype offset, FileChunk& chunk, qsizetype& next) const
{
    if (IsWriting() || !m_loaded || offset < 0 || chunkEnd() - offset < kHeadSize)
        return false;
    const auto* bytes = reinterpret_cast<const uchar*>(m_contents.constData()) + offset;
    chunk.type = qFromLittleEndian<qint32>(bytes);
    chunk.subtype = qFromLittleEndian<qint32>(bytes + 4);
    chunk.length = qFromLittleEndian<quint32>(bytes + 8);
    if (!isKnownTypeAndSubtype(chunk.type, chunk.subtype))
        return false;
    // The length is checked against what is left before anything is copied.
    const qsizetype left = chunkEnd() - offset - kHeadSize;
    if (qint64(chunk.length) + kSumSize > left)
        return false;
    next = offset + kHeadSize + qsizetype(chunk.length) + kSumSize;
    return true;
}

bool CChunkFile::peekChunk(FileChunk& chunk, qsizetype& next) const
{
    if (!peekHead(m_position, chunk, next))
        return false;
    const qsizetype dataStart = m_position + kHeadSize;
    const QByteArrayView data(m_contents.constData() + dataStart, qsizetype(chunk.length));
    chunk.sum = qFromLittleEndian<quint32>(m_contents.constData() + dataStart + chunk.length);
    return ByteSum(data) == chunk.sum;
}

bool CChunkFile::CanReadNextChunk() const
{
    FileChunk head;
    qsizetype next = 0;
    return peekChunk(head, next);
}

bool CChunkFile::ReadNextChunk(FileChunk& chunk)
{
    FileChunk found;
    qsizetype next = 0;
    if (!peekChunk(found, next))
        return false;
    found.data = QByteArray(m_contents.constData() + m_position + kHeadSize, qsizetype(found.length));
    chunk = std::move(found);
    m_position = next;
    return true;
}

bool CChunkFile::FindChunk(qint32 type, qint32 subtype, FileChunk& chunk)
{
    FileChunk head;
    qsizetype next = 0;
    while (peekHead(m_position, head, next)) {
        if (head.type == type && head.subtype == subtype)
            return ReadNextChunk(chunk);
        m_position = next;
    }
    return false;
}

void CChunkFile::Rewind()
{
    m_position = 0;
}

bool CChunkFile::WriteFileChecksum()
{
    QByteArray trailer(kSumSize, '\0');
    qToLittleEndian<quint32>(m_runningSum, trailer.data());
    return writeBytes(trailer);
}

bool CChunkFile::VerifyFileChecksum() const
{
    if (IsWriting() || !m_loaded || m_contents.size() < kSumSize)
        return false;
    const quint32 stored = qFromLittleEndian<quint32>(m_contents.constData() + chunkEnd());
    return ByteSum(QByteArrayView(m_contents).first(chunkEnd())) == stored;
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
        m_loaded = false;
        m_position = 0;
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
