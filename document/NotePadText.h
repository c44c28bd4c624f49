#pragma once

#include <QByteArray>

#include <map>

class CChunkFile;
struct FileChunk;

// The text of the job's note pad as the job file keeps it: the text with its
// terminating zero, cut into numbered pieces of five bytes, one chunk
// (type 6, subtype 0, 8 bytes: piece number u16, 5 text bytes, 1 zero) each.
class CNotePadText
{
public:
    static constexpr qint32 kChunkType = 6;
    static constexpr int kChunkSize = 8;
    static constexpr int kPieceSize = 5;
    // Piece numbers are 16 bits wide: the last piece also holds the zero.
    static constexpr qsizetype kMaxTextLength = qsizetype(0x10000) * kPieceSize - 1;

    QByteArray GetText() const { return m_text; }
    // Keeps the text up to its first zero and at most kMaxTextLength bytes.
    void SetText(const QByteArray& text);

    // No chunk for an empty text.
    bool WriteChunks(CChunkFile& file) const;
    // Keeps the piece under its number; false for a chunk that is not a
    // note-pad piece or is shorter than one (bytes beyond it are ignored).
    bool ReadChunk(const FileChunk& chunk);
    // Puts the pieces read together: piece n at byte 5 n; the text ends at
    // the first zero of the last piece. A missing piece, and a zero in any
    // earlier piece, reads as blanks so that the text after it is kept.
    void AssembleText();

private:
    QByteArray m_text;
    std::map<quint16, QByteArray> m_pieces;
};
