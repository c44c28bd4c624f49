#pragma once

#include "common/TextFile.h"

#include <QByteArray>
#include <QString>

class CRecording;

// Reads the job document's text files (recordings, topography) line by line
// and number by number. Numbers come from a stream of lines: several on one
// line (tab-separated samples) and one per line (a key's value) read alike.
//
// The end-of-file flag is the reader's one end signal: it tells whether the
// last line read found nothing, and every read goes through ReadString so
// that it always does.
class CTextFileReader : public CTextFile
{
public:
    static constexpr qint64 kLineBufferSize = 1024;

    // Opens the file for reading in text mode; IsOpen() tells whether it did.
    explicit CTextFileReader(const QString& path);

    bool IsEndOfFile() const { return m_endOfFile; }

    // Reads at most size - 1 characters of the current line, keeping its
    // line break; sets the end-of-file flag when nothing could be read.
    // Empties the number readers' line buffer.
    bool ReadString(char* buffer, qint64 size);

    // Moves to the first character that is not white space, passing over
    // lines of white space only; stops at the end of the file.
    void SkipBlankLines();

    // The next line that holds text, without trailing white space; at most
    // size - 1 characters of it.
    bool ReadLine(QByteArray& line, qint64 size = kLineBufferSize);
    // The next line that holds text, whole however long, without trailing
    // white space.
    bool ReadWholeLine(QByteArray& line);

    // True when the next text, read up to its length and never past the
    // line's end, equals `text` byte for byte. Blank lines before and after
    // it are passed over, so a key's value follows on the same line.
    bool ExpectText(const QByteArray& text);

    // The next number of the stream. Text before the number (a key, tabs,
    // words) is passed over; a minus sign directly before the digits makes
    // it negative for the signed readers, and is passed over like other
    // text by the unsigned ones.
    // Values beyond the type's range are held at its limit. False, with 0,
    // when the rest of the file holds no number.
    bool ReadShort(qint16& value);
    bool ReadUShort(quint16& value);
    bool ReadULong(quint32& value);
    bool ReadFloat(float& value);

    // The 14 key=value lines of a recording's header, read by their order
    // (the keys themselves are not checked); false when the file ended.
    bool ReadRecordingHeader(CRecording& recording);

private:
    // The next line with its line break, however long; a line longer than
    // the buffer comes in several reads that belong together.
    bool ReadLineText(QByteArray& line);
    // Fills the line buffer with the next whole line.
    bool FillLineBuffer();
    // Moves to the next digit of the stream, refilling the line buffer when
    // the rest of it holds none; `negative` tells whether a minus sign
    // stands directly before it.
    bool FindNumber(bool& negative);
    // Takes the run of digits (and, for reals, decimal points) from the
    // buffer's position on.
    QByteArray TakeDigits(bool withDecimalPoint);
    template <typename Integer>
    bool ReadInteger(Integer& value);
    QDateTime ReadTime();
    quint8 ReadByteField();

    bool m_endOfFile = false;
    qsizetype m_position = 0;
    // The current line of the number readers; it holds the whole line, so a
    // number is never cut in two however long the line.
    QByteArray m_line;
};
