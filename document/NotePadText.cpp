/*
 * Stores a text as numbered fixed-size chunks and rebuilds it. On loading, ReadChunk collects the
 * pieces, and AssembleText must follow to turn them into the text.
 */
#include "document/NotePadText.h"

#include "document/ChunkFile.h"

#include <QtEndian>

void CNotePadText::SetText(const QByteArray& text)
{
    // The text ends at its first zero, as it does in the file.
    const qsizetype nul = text.indexOf('\0');
    m_text = (nul >= 0 ? text.left(nul) : text).left(kMaxTextLength);
}

bool CNotePadText::WriteChunks(CChunkFile& file) const
{
    if (m_text.isEmpty())
        return true;
    // The zero is stored too, so a text that exactly fills its pieces gets one more chunk holding
    // just the terminator.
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
    // Filing by number makes the chunk order irrelevant; a repeated number replaces the earlier
    // piece.
    m_pieces[qFromLittleEndian<quint16>(chunk.data.constData())] = chunk.data.mid(2, kPieceSize);
    return true;
}

void CNotePadText::AssembleText()
{
    if (m_pieces.empty()) {
        m_text.clear();
        return;
    }
    const int last = m_pieces.rbegin()->first;
    const QByteArray blanks(kPieceSize, ' ');
    QByteArray text;
    text.reserve(qsizetype(last + 1) * kPieceSize);
    // Missing pieces become blanks to keep later text at its offset, and zeros become blanks
    // because SetText would cut there. The last piece keeps its zeros, which end the text.
    for (int number = 0; number < last; ++number) {
        const auto found = m_pieces.find(quint16(number));
        QByteArray piece = found != m_pieces.end() ? found->second : blanks;
        text += piece.replace('\0', ' ');
    }
    text += m_pieces.rbegin()->second;
    m_pieces.clear();
    SetText(text);
}
