#include "document/NotePadText.h"

#include "document/ChunkFile.h"

#include <QtEndian>

void CNotePadText::SetText(const QByteArray& text)
{
    // The text ends at its first zero, as it does in the file.
    const qsizetype nul = text.indexOf('\0');
    m_text = nul >= 0 ? text.left(nul) : text;
}

bool CNotePadText::WriteChunks(CChunkFile& file) const
{
    if (m_text.isEmpty())
        return true;
    const QByteArray terminated = m_text + '\0';
    for (qsizetype offset = 0; offset < terminated.size(); offset += kPieceSize) {
        QByteArray chunk(kChunkSize, '\0');
        qToLittleEndian<quint16>(quint16(offset / kPieceSize), chunk.data());
        const QByteArray piece = terminated.mid(offset, kPieceSize);
        std::copy(piece.begin(), piece.end(), chunk.begin() + 2);
        if (!file.WriteChunk(kChunkType, 0, chunk))
            return false;
    }
    return true;
}

bool CNotePadText::ReadChunk(const FileChunk& chunk)
{
    if (chunk.type != kChunkType || chunk.subtype != 0 || chunk.data.size() < kChunkSize)
        return false;
    m_pieces[qFromLittleEndian<quint16>(chunk.data.constData())] = chunk.data.mid(2, kPieceSize);
    return true;
}

void CNotePadText::AssembleText()
{
    QByteArray text;
    for (const auto& [number, piece] : m_pieces) {
        const qsizetype offset = qsizetype(number) * kPieceSize;
        if (text.size() < offset + kPieceSize)
            text.resize(offset + kPieceSize, '\0');
        std::copy(piece.begin(), piece.end(), text.begin() + offset);
    }
    m_pieces.clear();
    SetText(text);
}
