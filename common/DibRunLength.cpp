#include "common/DibRunLength.h"

#include <algorithm>

namespace {

constexpr int kMaxCount = 255;
// Shorter repeats cost no more as literal pixels.
constexpr int kShortestRun = 3;

enum Escape : unsigned char { kEndOfLine = 0, kEndOfPicture = 1, kDelta = 2 };

// How many pixels from x repeat the run's pattern: one value at 8 bits, two
// alternating values at 4 bits.
int runLength(const uchar* row, int x, int width, int bits)
{
    const int period = bits == 4 ? 2 : 1;
    int length = 1;
    while (x + length < width && length < kMaxCount &&
           (length < period || row[x + length] == row[x + length % period]))
        ++length;
    return length;
}

void appendRun(QByteArray& stream, const uchar* row, int x, int length, int bits, int width)
{
    stream.append(static_cast<char>(length));
    if (bits == 8)
        stream.append(static_cast<char>(row[x]));
    else
        stream.append(static_cast<char>((row[x] << 4) | (x + 1 < width ? row[x + 1] & 0x0F : 0)));
}

void appendLiteral(QByteArray& stream, const uchar* row, int x, int length, int bits)
{
    stream.append('\0');
    stream.append(static_cast<char>(length));
    QByteArray pixels;
    if (bits == 8) {
        pixels = QByteArray(reinterpret_cast<const char*>(row + x), length);
    } else {
        for (int i = 0; i < length; i += 2)
            pixels.append(static_cast<char>((row[x + i] << 4) | (i + 1 < length ? row[x + i + 1] & 0x0F : 0)));
    }
    if (pixels.size() % 2 != 0)
        pixels.append('\0');
    stream.append(pixels);
}

void encodeLine(QByteArray& stream, const uchar* row, int width, int bits)
{
    int x = 0;
    while (x < width) {
        const int run = runLength(row, x, width, bits);
        if (run >= kShortestRun) {
            appendRun(stream, row, x, run, bits, width);
            x += run;
            continue;
        }
        int end = x;
        while (end < width && end - x < kMaxCount && runLength(row, end, width, bits) < kShortestRun)
            ++end;
        // A literal needs three pixels at least: fewer go as short runs.
        if (end - x < kShortestRun) {
            const int length = bits == 4 ? end - x : 1;
            appendRun(stream, row, x, length, bits, width);
            x += length;
            continue;
        }
        appendLiteral(stream, row, x, end - x, bits);
        x = end;
    }
}

// Reading position of a stream and the pixel it writes next; `line` counts
// stored lines, the bottom one first.
class Decoder
{
public:
    Decoder(QByteArrayView stream, int bits, QImage& indexes)
        : m_stream(stream)
        , m_bits(bits)
        , m_indexes(indexes)
    {
    }

    bool run()
    {
        for (;;) {
            if (m_position == m_stream.size())
                return m_line >= m_indexes.height();
            if (m_position + 2 > m_stream.size())
                return false;
            const int count = byteAt(m_position);
            const int value = byteAt(m_position + 1);
            m_position += 2;
            if (count > 0) {
                if (!putRun(count, value))
                    return false;
            } else if (value == kEndOfPicture) {
                return true;
            } else if (!escape(value)) {
                return false;
            }
        }
    }

private:
    int byteAt(qsizetype position) const { return static_cast<uchar>(m_stream[position]); }

    // Whether `count` pixels fit on the current line from the current column.
    bool fits(int count) const { return m_line < m_indexes.height() && m_column + count <= m_indexes.width(); }

    // The i-th pixel a byte of the stream gives: the byte itself at 8 bits,
    // its high then its low half at 4 bits.
    int pixelOf(int byte, int i) const { return m_bits == 8 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 0x0F); }

    // Where the next `count` pixels go, which the caller then writes.
    uchar* take(int count)
    {
        uchar* pixels = m_indexes.scanLine(m_indexes.height() - 1 - m_line) + m_column;
        m_column += count;
        return pixels;
    }

    bool putRun(int count, int value)
    {
        if (!fits(count))
            return false;
        uchar* pixels = take(count);
        for (int i = 0; i < count; ++i)
            pixels[i] = static_cast<uchar>(pixelOf(value, i));
        return true;
    }

    bool escape(int code)
    {
        if (code == kEndOfLine) {
            m_column = 0;
            ++m_line;
            return m_line <= m_indexes.height();
        }
        if (code == kDelta) {
            if (m_position + 2 > m_stream.size())
                return false;
            m_column += byteAt(m_position);
            m_line += byteAt(m_position + 1);
            m_position += 2;
            return m_column <= m_indexes.width() && m_line <= m_indexes.height();
        }
        return putLiteral(code);
    }

    bool putLiteral(int count)
    {
        const qsizetype bytes = m_bits == 8 ? count : (count + 1) / 2;
        if (m_position + bytes > m_stream.size() || !fits(count))
            return false;
        uchar* pixels = take(count);
        for (int i = 0; i < count; ++i)
            pixels[i] = static_cast<uchar>(pixelOf(byteAt(m_position + (m_bits == 8 ? i : i / 2)), i));
        // The pad byte after an odd count may be missing at the very end.
        m_position = std::min(m_position + bytes + bytes % 2, m_stream.size());
        return true;
    }

    QByteArrayView m_stream;
    int m_bits;
    QImage& m_indexes;
    qsizetype m_position = 0;
    int m_column = 0;
    int m_line = 0;
};

}

QByteArray EncodeDibRunLength(const QImage& indexes, int bits)
{
    QByteArray stream;
    for (int line = indexes.height() - 1; line >= 0; --line) {
        encodeLine(stream, indexes.constScanLine(line), indexes.width(), bits);
        stream.append('\0');
        stream.append(static_cast<char>(line == 0 ? kEndOfPicture : kEndOfLine));
    }
    return stream;
}

bool DecodeDibRunLength(QByteArrayView stream, int bits, QImage& indexes)
{
    if ((bits != 4 && bits != 8) || indexes.format() != QImage::Format_Indexed8)
        return false;
    return Decoder(stream, bits, indexes).run();
}
