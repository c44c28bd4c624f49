/*
 * Reads a text file as lines, as expected keys and as a stream of numbers, all from one file
 * position. The number readers take a whole line into a buffer and hand out its digit runs one by
 * one, fetching the next line when none is left. Line and key reads work on the file itself and
 * start in ReadString, which drops that buffer, so what was left of a number's line is gone after
 * them. The header reader builds on this: it consumes a key by its length, then reads the value
 * that follows.
 */
#include "document/TextFileReader.h"

#include "document/Recording.h"

#include <QDateTime>

#include <cctype>
#include <charconv>
#include <limits>
#include <vector>

namespace {

bool isWhiteSpace(char character)
{
    // A char above 127 may be negative, and std::isspace is undefined for negative values other
    // than EOF, hence the cast.
    return std::isspace(static_cast<unsigned char>(character)) != 0;
}

void chopTrailingWhiteSpace(QByteArray& line)
{
    while (!line.isEmpty() && isWhiteSpace(line.back()))
        line.chop(1);
}

bool isDigit(char character)
{
    return character >= '0' && character <= '9';
}

}

CTextFileReader::CTextFileReader(const QString& path)
{
    Open(path, modeRead | shareDenyNone | typeText);
}

bool CTextFileReader::ReadString(char* buffer, qint64 size)
{
    m_endOfFile = false;
    const bool read = CTextFile::ReadString(buffer, size);
    m_endOfFile = !read;
    m_line.clear();
    m_position = 0;
    return read;
}

void CTextFileReader::SkipBlankLines()
{
    char character = 0;
    while (Read(&character, 1) == 1) {
        if (!isWhiteSpace(character)) {
            // This character already belongs to the next text, so it is given back for the read
            // that follows.
            Seek(-1, current);
            return;
        }
    }
}

bool CTextFileReader::ReadLine(QByteArray& line, qint64 size)
{
    SkipBlankLines();
    std::vector<char> buffer(static_cast<size_t>(qMax<qint64>(size, 1)));
    const bool read = ReadString(buffer.data(), size);
    line = read ? QByteArray(buffer.data()) : QByteArray();
    chopTrailingWhiteSpace(line);
    return read;
}

bool CTextFileReader::ReadWholeLine(QByteArray& line)
{
    SkipBlankLines();
    const bool read = ReadLineText(line);
    chopTrailingWhiteSpace(line);
    return read;
}

bool CTextFileReader::ExpectText(const QByteArray& text)
{
    SkipBlankLines();
    // One place more than the text, for the closing zero: "Count Value=" takes 12 characters and a
    // buffer of 13. The characters are consumed whether or not they match.
    std::vector<char> buffer(static_cast<size_t>(text.size()) + 1);
    const bool read = ReadString(buffer.data(), text.size() + 1);
    SkipBlankLines();
    return read && text == QByteArray(buffer.data());
}

bool CTextFileReader::ReadLineText(QByteArray& line)
{
    std::vector<char> chunk(kLineBufferSize);
    line.clear();
    // Only this first read may set the end-of-file flag. The reads that continue a long line use
    // the base class, since after a last line without a line break they find nothing, although a
    // line was read.
    if (!ReadString(chunk.data(), kLineBufferSize))
        return false;
    line = chunk.data();
    // The line is not at its end until its line break.
    while (!line.endsWith('\n') && CTextFile::ReadString(chunk.data(), kLineBufferSize))
        line += chunk.data();
    return true;
}

bool CTextFileReader::FillLineBuffer()
{
    QByteArray line;
    if (!ReadLineText(line))
        return false;
    // ReadString has already set the position back to 0, so the search starts at the new line's
    // first character.
    m_line = line;
    return true;
}

bool CTextFileReader::FindNumber(bool& negative)
{
    for (;;) {
        while (m_position < m_line.size() && !isDigit(m_line[m_position]))
            ++m_position;
        if (m_position < m_line.size()) {
            // Only the character directly before the digits counts, so "12-5" gives 12 and then
            // -5, while "- 5" gives 5.
            negative = m_position > 0 && m_line[m_position - 1] == '-';
            return true;
        }
        if (!FillLineBuffer())
            return false;
    }
}

QByteArray CTextFileReader::TakeDigits(bool withDecimalPoint)
{
    const qsizetype start = m_position;
    while (m_position < m_line.size()
           && (isDigit(m_line[m_position]) || (withDecimalPoint && m_line[m_position] == '.')))
        ++m_position;
    return m_line.mid(start, m_position - start);
}

template <typename Integer>
bool CTextFileReader::ReadInteger(Integer& value)
{
    value = 0;
    bool negative = false;
    if (!FindNumber(negative))
        return false;
    const QByteArray digits = TakeDigits(false);
    unsigned long long magnitude = 0;
    const auto [end, error] = std::from_chars(digits.constData(), digits.constData() + digits.size(), magnitude);
    // On overflow std::from_chars leaves the magnitude at 0, so it is raised to the largest value
    // here and the limits below then apply to it.
    if (error == std::errc::result_out_of_range)
        magnitude = std::numeric_limits<unsigned long long>::max();
    using Limits = std::numeric_limits<Integer>;
    // An unsigned field cannot be negative: its minus sign is passed over
    // like any other character before the digits.
    if (!negative || !Limits::is_signed) {
        value = magnitude > static_cast<unsigned long long>(Limits::max()) ? Limits::max()
                                                                           : static_cast<Integer>(magnitude);
    } else if constexpr (Limits::is_signed) {
        // The negative range holds one more than the positive one.
        const unsigned long long largest = static_cast<unsigned long long>(Limits::max()) + 1;
        // For a qint16 `largest` is 32768: "-32768" and "-40000" both give -32768, and a smaller
        // magnitude can be negated without overflow.
        value = magnitude >= largest ? Limits::min() : static_cast<Integer>(-static_cast<long long>(magnitude));
    }
    return true;
}

bool CTextFileReader::ReadShort(qint16& value)
{
    return ReadInteger(value);
}

bool CTextFileReader::ReadUShort(quint16& value)
{
    return ReadInteger(value);
}

bool CTextFileReader::ReadULong(quint32& value)
{
    return ReadInteger(value);
}

bool CTextFileReader::ReadFloat(float& value)
{
    value = 0;
    bool negative = false;
    if (!FindNumber(negative))
        return false;
    const QByteArray digits = TakeDigits(true);
    // Parsing stops at a second decimal point, but the whole run has been taken: "1.2.3" gives 1.2
    // and the next number is looked for after the 3.
    std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    if (negative)
        value = -value;
    return true;
}

QDateTime CTextFileReader::ReadTime()
{
    QByteArray text;
    // A date is taken as a line of text, because the number readers would stop at the end of its
    // first run of digits.
    ReadLine(text, kLineBufferSize);
    return CDataConvert::ParseDateText(text);
}

// Byte-wide header fields are written as short integers; the low byte is kept.
quint8 CTextFileReader::ReadByteField()
{
    // The value is held to the qint16 range first and cut to a byte after that: 300 gives 44, and
    // -1 gives 255.
    qint16 value = 0;
    ReadShort(value);
    return static_cast<quint8>(value);
}

bool CTextFileReader::ReadRecordingHeader(CRecording& recording)
{
    CRecordingParams& params = recording.params;
    CClockSyncRecord& stamps = recording.stamps;
    // The keys are passed over by their length; only the order of the lines
    // tells which value is which.
    ExpectText("Recording Number=");
    params.recordingNumber = ReadByteField();
    ExpectText("Count Value=");
    ReadULong(params.countValue);
    ExpectText("Software Clock Start Record Time=");
    params.softwareClockStart = ReadTime();
    ExpectText("RTC Start Recording Time=");
    params.rtcStart = ReadTime();
    ExpectText("Recording Samples=");
    ReadULong(params.recordingSamples);
    ExpectText("Notch Filter=");
    params.notchFilter = ReadByteField();
    ExpectText("Low Pass Filter=");
    params.lowPassFilter = ReadByteField();
    ExpectText("Sample Frequency=");
    ReadUShort(params.sampleFrequency);
    ExpectText("First Stage Gain=");
    params.firstStageGain = ReadByteField();
    ExpectText("Second Stage Gain=");
    params.secondStageGain = ReadByteField();
    ExpectText("Logger Sync Counter=");
    ReadULong(stamps.syncCounter);
    ExpectText("Logger Sync Time=");
    stamps.syncTime = ReadTime();
    ExpectText("Logger Read Sync Counter=");
    ReadULong(stamps.readSyncCounter);
    ExpectText("Logger Read Sync Time=");
    stamps.readSyncTime = ReadTime();
    // The recording's own count and start are the clock record's third stamp.
    stamps.thirdCounter = params.countValue;
    stamps.thirdTime = params.softwareClockStart;
    // The results of the single reads are not looked at. Once the file has ended each later read
    // fails too, so the flag left by the last one, the read sync time, answers for the whole
    // header; number fields that were not reached are 0.
    return !IsEndOfFile();
}
