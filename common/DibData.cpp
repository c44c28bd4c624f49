/*
 * Holds a packed device-independent bitmap (header, optional masks, colour table, pixels) in one
 * byte array, and reads, edits, converts and writes it. Attach checks the header and derives the
 * pixel offset, masks, shifts and row offsets that the pixel methods rely on, so it has to succeed
 * first; Detach resets them. New bitmaps start as a blank block that goes through Attach too and
 * are then filled in. Files come in through PackedDibOfFile and leave through writeBitmapFile,
 * while MakeDibSection decodes the pixels for painting. Run-length coded blocks have no row
 * offsets, so access by pixel refuses them.
 */
#include "common/DibData.h"

#include "common/ColourQuantizer.h"
#include "common/DibRunLength.h"
#include "platform/text/SafeSave.h"

#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace {

std::uint32_t readU32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + offset);
}

std::int32_t readI32(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<std::int32_t>(bytes.constData() + offset);
}

std::uint16_t readU16(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + offset);
}

void writeU32(QByteArray& bytes, int offset, std::uint32_t value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// Layouts are computed for the depths a DIB can have.
int roundedBitCount(int bits)
{
    // Odd depths round up to the next one listed: 5 is laid out as 8, and 15 as 16.
    for (int depth : {1, 2, 4, 8, 16, 24, 32}) {
        if (bits <= depth)
            return depth;
    }
    return 32;
}

// Bytes a stored line takes; 64-bit, as a damaged header's width times its
// depth may not fit an int.
qsizetype strideOf(int width, int bits)
{
    // Lines are padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // is 4, so the line takes 16 bytes.
    return ((static_cast<qsizetype>(width) * roundedBitCount(bits) + 31) / 32) * 4;
}

// The stored value of pixel x of a stored line of `bits` (a DIB's depth) a
// pixel.
std::uint32_t storedValue(const unsigned char* row, int x, int bits)
{
    if (bits <= 8) {
        // Most significant bits first within a byte.
        const int perByte = 8 / bits;
        // At 4 bits a pixel, x = 0 gets shift 4, the high half of the byte, and x = 1 gets shift
        // 0.
        const int shift = (perByte - 1 - x % perByte) * bits;
        return (row[x / perByte] >> shift) & ((1u << bits) - 1);
    }
    const unsigned char* pixel = row + x * (bits / 8);
    if (bits == 16)
        return pixel[0] | (pixel[1] << 8);
    if (bits == 24)
        return pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
    // The top byte is made unsigned before the shift, since a byte of 128 or more moved up by 24
    // does not fit a signed int.
    return pixel[0] | (pixel[1] << 8) | (pixel[2] << 16) | (static_cast<std::uint32_t>(pixel[3]) << 24);
}

QRgb toQRgb(const RgbColour& colour)
{
    return qRgb(colour.red, colour.green, colour.blue);
}

// Offsets of the info header's fields.
enum : int {
    kWidth = 4,
    kHeight = 8,
    kBitCountField = 14,
    kCompressionField = 16,
    kSizeImage = 20,
    kClrUsed = 32,
};

// Counts the table's entries, not its bytes. A stated count wins at any depth; with none stated,
// depths up to 8 have a full table (16 entries at 4 bits) and deeper ones have no table. The count
// comes straight from the header, so callers bound it before using it.
long long tableEntries(const QByteArray& block)
{
    const int bits = readU16(block, kBitCountField);
    const std::uint32_t used = readU32(block, kClrUsed);
    if (used != 0)
        return used;
    return bits <= 8 && bits > 0 ? (1 << roundedBitCount(bits)) : 0;
}

// Bytes of pixels a packed DIB's header asks for: the stated size of coded
// pixels, else its lines.
long long pixelBytesOf(const QByteArray& block)
{
    const std::uint32_t compression = readU32(block, kCompressionField);
    const std::uint32_t sizeImage = readU32(block, kSizeImage);
    if (sizeImage != 0 && compression != CDibData::kRgb && compression != CDibData::kBitFields)
        return sizeImage;
    // The height is widened before its sign is dropped, because the lowest 32-bit value has no
    // positive counterpart in an int.
    const long long height = std::abs(static_cast<long long>(readI32(block, kHeight)));
    const long long stride = strideOf(readI32(block, kWidth), readU16(block, kBitCountField));
    // Lines of 2^31 pixels of 32 bits, 2^31 times, are more bytes than a
    // count holds: such a claim is as many bytes as can be.
    if (stride > 0 && height > std::numeric_limits<long long>::max() / stride)
        return std::numeric_limits<long long>::max();
    return height * stride;
}

// The 40-byte header of a plain DIB of the size and depth, bottom-up; a
// table shorter than the depth's full one is recorded as the used colours.
QByteArray infoHeader(int width, int height, int bits, int colours)
{
    QByteArray header(CDibData::kInfoHeaderSize, '\0');
    writeU32(header, 0, CDibData::kInfoHeaderSize);
    writeU32(header, kWidth, static_cast<std::uint32_t>(width));
    writeU32(header, kHeight, static_cast<std::uint32_t>(height));
    // The number of planes, which the format fixes at 1.
    qToLittleEndian<std::uint16_t>(1, header.data() + 12);
    qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(bits), header.data() + kBitCountField);
    writeU32(header, kSizeImage, static_cast<std::uint32_t>(strideOf(width, bits) * height));
    // A full table leaves the field at 0, which tableEntries reads back as the depth's full count.
    if (bits <= 8 && colours < (1 << bits))
        writeU32(header, kClrUsed, static_cast<std::uint32_t>(colours));
    return header;
}

// A packed DIB of the size and depth, its table of `colours` entries and its
// pixels zero.
QByteArray blankDib(int width, int height, int bits, int colours)
{
    return infoHeader(width, height, bits, colours) + QByteArray(4 * colours + strideOf(width, bits) * height, '\0');
}

// The packed DIB of an indexed picture with its pixels run-length coded:
// the plain DIB's header and table, then the stream.
QByteArray runLengthDib(const QByteArray& plain, int headerAndTable, const QImage& indexes, int bits)
{
    const QByteArray stream = EncodeDibRunLength(indexes, bits);
    QByteArray block = plain.left(headerAndTable) + stream;
    writeU32(block, kCompressionField, bits == 8 ? CDibData::kRle8 : CDibData::kRle4);
    // The copied header still holds the size of the plain lines. For coded pixels pixelBytesOf
    // goes by this field, so it has to be the stream's length.
    writeU32(block, kSizeImage, static_cast<std::uint32_t>(stream.size()));
    return block;
}

// Black, dark red, dark green, olive, navy, purple, teal, grey, silver, red,
// green, yellow, blue, magenta, cyan, white.
const std::vector<RgbColour>& standardColours16()
{
    static const std::vector<RgbColour> colours = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0}, {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
        {0, 128, 128},   {128, 128, 128}, {192, 192, 192}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
        {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
    };
    return colours;
}

std::vector<RgbColour> greyRamp()
{
    std::vector<RgbColour> ramp;
    for (int level = 0; level < 256; ++level)
        ramp.push_back(RgbColour{level, level, level});
    return ramp;
}

bool allGrey(const std::vector<RgbColour>& table)
{
    return std::all_of(table.begin(), table.end(),
                       [](const RgbColour& colour) { return colour.red == colour.green && colour.green == colour.blue; });
}

}

// Gives bytes, not entries, and accepts both header forms: a full 8-bit table is 768 bytes after
// the 12-byte header and 1024 after the 40-byte one. A block too short for its header gives 0.
int CDibData::ColourTableSize(const QByteArray& block)
{
    if (block.size() < 4)
        return 0;
    const std::uint32_t headerSize = readU32(block, 0);
    if (headerSize == 12 && block.size() >= 12) {
        // The old core header: 3 bytes an entry.
        const int bits = readU16(block, 10);
        return bits <= 8 ? 3 * (1 << bits) : 0;
    }
    if (block.size() < kInfoHeaderSize)
        return 0;
    const int bits = readU16(block, kBitCountField);
    const std::uint32_t used = readU32(block, kClrUsed);
    if (used != 0)
        return static_cast<int>(used) * 4;
    return bits <= 8 ? 4 * (1 << bits) : 0;
}

bool CDibData::fail(Error error)
{
    m_lastError = error;
    return false;
}

std::uint32_t CDibData::headerField(int offset) const
{
    return readU32(m_block, offset);
}

int CDibData::GetWidth() const
{
    return IsEmpty() ? 0 : readI32(m_block, kWidth);
}

int CDibData::GetHeight() const
{
    // The sign only tells the order of the stored lines (negative is top-down), so callers get the
    // size without it.
    return IsEmpty() ? 0 : std::abs(readI32(m_block, kHeight));
}

std::uint32_t CDibData::GetCompression() const
{
    return IsEmpty() ? 0 : headerField(kCompressionField);
}

int CDibData::GetHeaderAndTableSize() const
{
    return m_pixelOffset;
}

qsizetype CDibData::GetTotalSize() const
{
    // Worked out from the header, so bytes that follow the pixels in the attached block are not
    // counted.
    return IsEmpty() ? 0 : m_pixelOffset + pixelBytesOf(m_block);
}

// Plain pixels lie at fixed places in lines of equal length, which is what the row offsets and
// GetPixel need.
bool CDibData::isPlain() const
{
    const std::uint32_t compression = GetCompression();
    return compression == kRgb || compression == kBitFields;
}

bool CDibData::isRunLength() const
{
    const std::uint32_t compression = GetCompression();
    return compression == kRle8 || compression == kRle4;
}

// Takes over a packed block after checking its header. Every check comes before the first member
// other than the error is changed, so a refused block leaves the object as it was. An object that
// already holds a bitmap has to be emptied with Detach first.
bool CDibData::Attach(const QByteArray& block)
{
    if (block.isEmpty())
        return fail(InvalidHandle);
    if (!IsEmpty())
        return fail(AlreadyInitialized);
    // Other header sizes are not understood here; PackedDibOfFile rewrites them to the 40-byte
    // form beforehand.
    if (block.size() < kInfoHeaderSize || readU32(block, 0) != kInfoHeaderSize)
        return fail(InvalidParameter);
    const int width = readI32(block, kWidth);
    const std::int32_t storedHeight = readI32(block, kHeight);
    const int bits = readU16(block, kBitCountField);
    const std::uint32_t compression = readU32(block, kCompressionField);
    const long long entries = tableEntries(block);
    // INT32_MIN is refused because abs cannot represent its positive value. The limit on entries
    // keeps the pixel offset well within an int: 65536 entries take 262144 bytes.
    if (width <= 0 || storedHeight == 0 || storedHeight == INT32_MIN || bits == 0 || bits > 32 || entries > 65536)
        return fail(InvalidParameter);
    const int height = std::abs(storedHeight);
    const bool bitFields = compression == kBitFields;
    // Bit fields put three 4-byte masks between header and table. A full 8-bit table without masks
    // puts the pixels at 40 + 4 * 256 = 1064.
    const long long pixelOffset = kInfoHeaderSize + (bitFields ? 12 : 0) + 4 * entries;
    // The offset is subtracted from the block's size rather than added to the pixel bytes, as
    // those may already be the largest long long and the sum would overflow.
    if (pixelBytesOf(block) > block.size() - pixelOffset)
        return fail(InvalidParameter);

    m_block = block;
    m_bitCount = bits;
    m_colourCount = static_cast<int>(entries);
    m_pixelOffset = static_cast<int>(pixelOffset);
    m_masks[0] = m_masks[1] = m_masks[2] = 0;
    if (bitFields) {
        for (int component = 0; component < 3; ++component)
            m_masks[component] = readU32(m_block, kInfoHeaderSize + 4 * component);
    }
    if (bits > 8 && m_masks[0] == 0 && m_masks[1] == 0) {
        // The depth's standard layout: 5-5-5 at 16 bits, bytes above.
        if (roundedBitCount(bits) == 16) {
            m_masks[0] = 0x7C00;
            m_masks[1] = 0x03E0;
            m_masks[2] = 0x001F;
        } else {
            m_masks[0] = 0xFF0000;
            m_masks[1] = 0x00FF00;
            m_masks[2] = 0x0000FF;
        }
        // The masks filled in above also go into the block, so that a detached or saved copy
        // describes the layout used here.
        if (bitFields) {
            for (int component = 0; component < 3; ++component)
                writeU32(m_block, kInfoHeaderSize + 4 * component, m_masks[component]);
        }
    }
    // Has to follow the choice of masks, since the shifts are derived from them.
    computeShifts();
    m_rows.clear();
    if (isPlain()) {
        m_rows.resize(static_cast<size_t>(height));
        const qsizetype stride = strideOf(width, bits);
        for (int row = 0; row < height; ++row) {
            const int stored = storedHeight > 0 ? height - 1 - row : row;
            m_rows[static_cast<size_t>(row)] = m_pixelOffset + stored * stride;
        }
    }
    m_lastError = NoError;
    return true;
}

void CDibData::computeShifts()
{
    // The right shift brings a component down to bit 0 and the left shift scales it up to 8 bits.
    // The 5-5-5 red mask 0x7C00 gives 10 and 3. An empty mask gets right shift 0, because
    // countr_zero would give 32, too far for a 32-bit value.
    for (int component = 0; component < 3; ++component) {
        const std::uint32_t mask = m_masks[component];
        m_rightShift[component] = mask ? std::countr_zero(mask) : 0;
        m_leftShift[component] = 8 - std::popcount(mask);
    }
}

QByteArray CDibData::Detach()
{
    // The block is kept aside first, as the reset on the next line clears it along with the
    // derived fields.
    QByteArray block = m_block;
    *this = CDibData();
    return block;
}

// Does not check y; callers make sure the pixels are plain and the row exists, since coded blocks
// leave the list of offsets empty.
const unsigned char* CDibData::rowBytes(int y) const
{
    return reinterpret_cast<const unsigned char*>(m_block.constData()) + m_rows[static_cast<size_t>(y)];
}

unsigned char* CDibData::rowBytes(int y)
{
    // The non-const data() gives this object its own copy of shared bytes, so writing a pixel does
    // not alter the array the caller passed to Attach. A pointer taken before that copy may no
    // longer be this object's data.
    return reinterpret_cast<unsigned char*>(m_block.data()) + m_rows[static_cast<size_t>(y)];
}

// The result is wider than a pixel so that -1 can mean no pixel: a 32-bit value of 0xFFFFFFFF
// still comes back as 4294967295.
long long CDibData::GetPixel(int x, int y) const
{
    if (IsEmpty() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight() || !isPlain())
        return -1;
    return storedValue(rowBytes(y), x, roundedBitCount(m_bitCount));
}

bool CDibData::SetPixel(int x, int y, std::uint32_t value)
{
    // Reading first does all the checking: an empty object, a position outside the picture and
    // coded pixels all give -1.
    if (GetPixel(x, y) < 0)
        return false;
    unsigned char* row = rowBytes(y);
    const int bits = roundedBitCount(m_bitCount);
    if (bits <= 8) {
        const int perByte = 8 / bits;
        const int shift = (perByte - 1 - x % perByte) * bits;
        // Covers just this pixel's bits, so its neighbours in the byte survive: at 4 bits and x =
        // 0 it is 0xF0. A value too large for the depth loses its upper bits.
        const unsigned mask = ((1u << bits) - 1) << shift;
        row[x / perByte] = static_cast<unsigned char>((row[x / perByte] & ~mask) | ((value << shift) & mask));
        return true;
    }
    unsigned char* pixel = row + x * (bits / 8);
    // Lowest byte first, matching the order in which storedValue puts the bytes together.
    for (int byte = 0; byte < bits / 8; ++byte)
        pixel[byte] = static_cast<unsigned char>(value >> (8 * byte));
    return true;
}

RgbColour CDibData::GetTableColour(int index) const
{
    if (index < 0 || index >= m_colourCount)
        return {};
    // The table ends where the pixels begin, so counting back from there skips the masks when
    // there are any.
    const int offset = m_pixelOffset - 4 * m_colourCount + 4 * index;
    const auto* entry = reinterpret_cast<const unsigned char*>(m_block.constData()) + offset;
    // Entries are stored as blue, green, red and a spare byte.
    return RgbColour{entry[2], entry[1], entry[0]};
}

RgbColour CDibData::GetPixelColour(int x, int y) const
{
    const long long value = GetPixel(x, y);
    return value < 0 ? RgbColour{} : colourOf(static_cast<std::uint32_t>(value));
}

RgbColour CDibData::colourOf(std::uint32_t pixel) const
{
    if (roundedBitCount(m_bitCount) <= 8)
        return GetTableColour(static_cast<int>(pixel));
    if (GetCompression() != kBitFields && roundedBitCount(m_bitCount) != 16)
        return RgbColour{static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                         static_cast<int>(pixel & 0xFF)};
    int components[3];
    // In 5-5-5 the pixel 0x7FFF gives 31 for each component, and 31 << 3 is 248, so the brightest
    // white reads as 248 rather than 255.
    for (int c = 0; c < 3; ++c)
        components[c] = static_cast<int>(((pixel & m_masks[c]) >> m_rightShift[c]) << std::max(m_leftShift[c], 0));
    return RgbColour{components[0] & 0xFF, components[1] & 0xFF, components[2] & 0xFF};
}

bool CDibData::SetPixelColour(int x, int y, const RgbColour& colour)
{
    if (GetPixel(x, y) < 0)
        return false;
    if (roundedBitCount(m_bitCount) <= 8) {
        // Palette pixels can show just the table's colours, so the closest entry is stored;
        // without a table there is none and the call fails.
        const int index = NearestColour(colour);
        return index >= 0 && SetPixel(x, y, static_cast<std::uint32_t>(index));
    }
    if (GetCompression() != kBitFields && roundedBitCount(m_bitCount) != 16)
        return SetPixel(x, y, static_cast<std::uint32_t>((colour.red << 16) | (colour.green << 8) | colour.blue));
    const int components[3] = {colour.red, colour.green, colour.blue};
    std::uint32_t pixel = 0;
    // The reverse of colourOf: at 5-5-5 red 200 becomes 200 >> 3 = 25, moved up by 10 to 0x6400.
    // The low bits are lost, so 201 also reads back as 200.
    for (int c = 0; c < 3; ++c)
        pixel |= ((static_cast<std::uint32_t>(components[c]) >> std::max(m_leftShift[c], 0)) << m_rightShift[c]) &
                 m_masks[c];
    return SetPixel(x, y, pixel);
}

// Overwrites part of the table in place, starting at entry first. A range that runs past the
// table's end is refused before anything is written; the table never grows.
bool CDibData::SetColourTable(int first, const std::vector<RgbColour>& colours)
{
    if (IsEmpty() || first < 0 || first + static_cast<int>(colours.size()) > m_colourCount)
        return fail(InvalidParameter);
    for (size_t i = 0; i < colours.size(); ++i) {
        const int offset = m_pixelOffset - 4 * m_colourCount + 4 * (first + static_cast<int>(i));
        m_block[offset] = static_cast<char>(colours[i].blue);
        m_block[offset + 1] = static_cast<char>(colours[i].green);
        m_block[offset + 2] = static_cast<char>(colours[i].red);
        m_block[offset + 3] = 0;
    }
    return true;
}

// Distance is the sum of the three component differences. The comparison is strict, so the lower
// index wins a tie, and an exact match ends the search. An empty table gives -1.
int CDibData::NearestColour(const RgbColour& colour) const
{
    int best = -1;
    int bestDistance = 0;
    for (int index = 0; index < m_colourCount; ++index) {
        const RgbColour entry = GetTableColour(index);
        const int distance = std::abs(entry.red - colour.red) + std::abs(entry.green - colour.green) +
                             std::abs(entry.blue - colour.blue);
        if (best < 0 || distance < bestDistance) {
            best = index;
            bestDistance = distance;
            if (distance == 0)
                break;
        }
    }
    return best;
}

QImage CDibData::ToImage() const
{
    const QImage section = MakeDibSection();
    return section.format() == QImage::Format_RGB32 ? section : section.convertToFormat(QImage::Format_RGB32);
}

QImage CDibData::MakeDibSection() const
{
    const int bits = roundedBitCount(m_bitCount);
    // The toolkit's own limit for a picture read from a file holds here too,
    // counted for the 32-bit picture it is painted as: a coded stream of a
    // few bytes may claim any size.
    const long long pixels = static_cast<long long>(GetWidth()) * GetHeight();
    // The limit is in megabytes and a painted pixel takes 4 bytes, so 256 MB allows 67108864
    // pixels, such as 8192 by 8192. A limit of 0 means no limit.
    const long long limit = QImageReader::allocationLimit() * 1024LL * 1024LL;
    if (IsEmpty() || (limit > 0 && pixels > limit / 4))
        return QImage();
    if (bits > 8) {
        QImage image(GetWidth(), GetHeight(), QImage::Format_RGB32);
        if (image.isNull() || !isPlain())
            return QImage();
        // Large backgrounds load through here: byte-ordered pixels are
        // their colour already, others go through the masks.
        const bool byteOrder = GetCompression() != kBitFields && bits != 16;
        for (int y = 0; y < GetHeight(); ++y) {
            const unsigned char* row = rowBytes(y);
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < GetWidth(); ++x) {
                const std::uint32_t value = storedValue(row, x, bits);
                // qRgb(0, 0, 0) supplies the opaque alpha, and the mask drops the stored fourth
                // byte, which need not be 255.
                line[x] = byteOrder ? qRgb(0, 0, 0) | (value & RGB_MASK) : toQRgb(colourOf(value));
            }
        }
        return image;
    }
    QImage section(GetWidth(), GetHeight(), QImage::Format_Indexed8);
    if (section.isNull())
        return QImage();
    QList<QRgb> table;
    // The table is filled up to what the depth can index even when the bitmap stores fewer
    // entries, so each possible pixel value has a colour; the missing ones get GetTableColour's
    // default.
    for (int index = 0; index < (1 << bits); ++index)
        table.append(toQRgb(GetTableColour(index)));
    section.setColorTable(table);
    // A new QImage's memory is not initialised, and a coded stream may skip pixels; those then
    // show entry 0.
    section.fill(0);
    return decodeIndexes(section) ? section : QImage();
}

bool CDibData::decodeIndexes(QImage& section) const
{
    if (isRunLength()) {
        const int codedBits = GetCompression() == kRle8 ? 8 : 4;
        const bool bottomUp = readI32(m_block, kHeight) > 0;
        // Bounded by the size the header states, which Attach has checked against the block, so
        // trailing bytes are not decoded.
        const QByteArrayView stream(m_block.constData() + m_pixelOffset, GetTotalSize() - m_pixelOffset);
        // Coded pixels are accepted just for a bottom-up picture whose depth equals the coding's,
        // so an 8-bit stream under a 4-bit header is refused.
        return bottomUp && m_bitCount == codedBits && DecodeDibRunLength(stream, codedBits, section);
    }
    if (!isPlain())
        return false;
    const int bits = roundedBitCount(m_bitCount);
    for (int y = 0; y < GetHeight(); ++y) {
        const unsigned char* row = rowBytes(y);
        uchar* line = section.scanLine(y);
        for (int x = 0; x < GetWidth(); ++x)
            line[x] = static_cast<uchar>(storedValue(row, x, bits));
    }
    return true;
}

bool CDibData::CreateFromImage(const QImage& source, bool runLength)
{
    if (!IsEmpty())
        return fail(AlreadyInitialized);
    if (source.isNull())
        return fail(InvalidParameter);
    // Pictures with a colour table keep it (1, 4 or 8 bits); others become
    // 24-bit pixels.
    const bool indexed = !source.colorTable().isEmpty() && source.colorCount() <= 256;
    const QImage image = indexed ? source.convertToFormat(QImage::Format_Indexed8) : source;
    const int colours = indexed ? image.colorCount() : 0;
    // Picks the smallest of three depths that holds the table: 2 colours take 1 bit, 3 to 16 take
    // 4, and 17 or more take 8.
    const int bits = indexed ? (colours <= 2 ? 1 : (colours <= 16 ? 4 : 8)) : 24;
    // The table is made at full size and zeroed, so entries the source does not have stay black.
    if (!Attach(blankDib(image.width(), image.height(), bits, indexed ? 1 << bits : 0)))
        return false;
    if (indexed) {
        std::vector<RgbColour> table;
        for (QRgb entry : image.colorTable())
            table.push_back(RgbColour{qRed(entry), qGreen(entry), qBlue(entry)});
        SetColourTable(0, table);
    }
    // The format has run-length coding for 4 and 8 bits, so a picture of two colours stays plain
    // even when coding is asked for.
    if (indexed && runLength && bits >= 4) {
        // The plain block supplies the header and table for the coded one. Detaching also empties
        // the object, without which the second Attach would fail as already initialised.
        const QByteArray plain = Detach();
        return Attach(runLengthDib(plain, kInfoHeaderSize + 4 * (1 << bits), image, bits));
    }
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (indexed) {
                SetPixel(x, y, static_cast<std::uint32_t>(image.pixelIndex(x, y)));
            } else {
                const QRgb colour = image.pixel(x, y);
                SetPixelColour(x, y, RgbColour{qRed(colour), qGreen(colour), qBlue(colour)});
            }
        }
    }
    return true;
}

// Returns a new bitmap at the rounded depth and leaves this one unchanged. Null means that nothing
// was made, which includes a bitmap already at that depth: asking for 15 bits from a 16-bit one
// gives null.
std::unique_ptr<CDibData> CDibData::Convert(int bits, bool quantise16) const
{
    if (IsEmpty() || !isPlain() || bits < 1 || bits > 32)
        return nullptr;
    const int source = roundedBitCount(m_bitCount);
    const int target = roundedBitCount(bits);
    if (target == source)
        return nullptr;
    // Going from, say, 4 to 8 bits loses nothing: the old table is kept and the indexes are copied
    // as they are.
    const bool deeperPalette = source <= 8 && target > source && target <= 8;
    std::vector<RgbColour> table;
    if (deeperPalette) {
        for (int index = 0; index < m_colourCount; ++index)
            table.push_back(GetTableColour(index));
    } else if (target == 1) {
        table = {{0, 0, 0}, {255, 255, 255}};
    } else if (target == 2) {
        table = {{0, 0, 0}, {128, 128, 128}, {192, 192, 192}, {255, 255, 255}};
    } else if (target == 4 && source >= 8) {
        if (!quantise16)
            table = standardColours16();
        else if (QuantiseColours(table, 16, 4) == 0)
            return nullptr;
    } else if (target == 8 && source > 15) {
        if (QuantiseColours(table, 256, 8) == 0)
            return nullptr;
        // A grey picture gets all 256 levels instead of its own short table, so each grey pixel
        // maps to an entry of exactly its level.
        if (table.size() < 256 && allGrey(table))
            table = greyRamp();
    } else if (target <= 8) {
        return nullptr;
    }
    // A damaged header may claim more used colours than its depth holds.
    if (target <= 8 && table.size() > (1u << target))
        table.resize(1u << target);
    auto result = std::make_unique<CDibData>();
    if (!result->Attach(blankDib(GetWidth(), GetHeight(), target, static_cast<int>(table.size()))))
        return nullptr;
    // The table has to be in place before the pixels are mapped, because mapColoursTo looks up the
    // nearest entry in the target.
    result->SetColourTable(0, table);
    if (deeperPalette)
        copyIndexesTo(*result);
    else
        mapColoursTo(*result);
    return result;
}

void CDibData::copyIndexesTo(CDibData& target) const
{
    for (int y = 0; y < GetHeight(); ++y) {
        for (int x = 0; x < GetWidth(); ++x)
            target.SetPixel(x, y, static_cast<std::uint32_t>(GetPixel(x, y)));
    }
}

void CDibData::mapColoursTo(CDibData& target) const
{
    // Pictures repeat few colours many times: each nearest table entry is
    // looked for once.
    std::unordered_map<std::uint32_t, int> nearest;
    // Deeper targets store the colour itself, so they need no table search.
    const bool indexed = roundedBitCount(target.m_bitCount) <= 8;
    for (int y = 0; y < GetHeight(); ++y) {
        for (int x = 0; x < GetWidth(); ++x) {
            const RgbColour colour = GetPixelColour(x, y);
            if (!indexed) {
                target.SetPixelColour(x, y, colour);
                continue;
            }
            // Packs the three components into one number, 8 bits each, so equal colours share one
            // cached index.
            const auto key = static_cast<std::uint32_t>((colour.red << 16) | (colour.green << 8) | colour.blue);
            auto found = nearest.find(key);
            if (found == nearest.end())
                found = nearest.emplace(key, target.NearestColour(colour)).first;
            target.SetPixel(x, y, static_cast<std::uint32_t>(found->second));
        }
    }
}

int CDibData::QuantiseColours(std::vector<RgbColour>& table, int maximum, int colourBits) const
{
    // The first pixel is read as a test: coded pixels give -1, and 0 tells the caller that no
    // table was made.
    if (IsEmpty() || GetPixel(0, 0) < 0)
        return 0;
    CColourQuantizer quantizer(maximum, colourBits);
    for (int y = 0; y < GetHeight(); ++y) {
        for (int x = 0; x < GetWidth(); ++x) {
            const RgbColour colour = GetPixelColour(x, y);
            quantizer.AddColour(colour.red, colour.green, colour.blue);
        }
    }
    // The tree can always fold down to a single leaf, so the count stays too high just for a
    // maximum below 1.
    if (quantizer.GetColourCount() > maximum)
        return 0;
    table = quantizer.GetColourTable();
    // May be well under the maximum: if a seventeenth leaf makes a node with eight children fold,
    // 10 remain.
    return quantizer.GetColourCount();
}

bool CDibData::SaveBitmapFile(const QString& path, const QImage* bitmap, bool runLength)
{
    if (bitmap) {
        CDibData temporary;
        const bool saved = temporary.CreateFromImage(*bitmap, runLength) && temporary.writeBitmapFile(path);
        // Both errors are copied out because the temporary holding them ends with this block. The
        // object's own bitmap is neither used nor changed.
        m_lastError = temporary.m_lastError;
        m_writeError = temporary.m_writeError;
        return saved;
    }
    if (IsEmpty())
        return fail(InvalidHandle);
    const int bits = roundedBitCount(m_bitCount);
    if (runLength && (bits == 4 || bits == 8) && GetCompression() == kRgb) {
        CDibData coded;
        // The section's table always has the depth's full 16 or 256 entries, so CreateFromImage
        // picks the same depth again. If coding fails, control falls through to the plain file
        // below.
        if (coded.CreateFromImage(MakeDibSection(), true)) {
            if (coded.writeBitmapFile(path))
                return true;
            m_writeError = coded.m_writeError;
            // A failed write is reported at once, with the coded copy's errors, and is not tried
            // again as a plain file.
            return fail(coded.m_lastError);
        }
    }
    return writeBitmapFile(path);
}

// Rebuilds a file's contents as the packed block with a 40-byte header that Attach accepts,
// whichever known header the file has. An empty result means the header or table is unusable;
// whether there are enough pixels is left to Attach.
QByteArray CDibData::PackedDibOfFile(const QByteArray& file)
{
    constexpr int kCoreHeaderSize = 12;
    if (file.size() < kFileHeaderSize + kCoreHeaderSize || !file.startsWith("BM"))
        return QByteArray();
    const std::uint32_t headerSize = readU32(file, kFileHeaderSize);
    const bool core = headerSize == kCoreHeaderSize;
    // The longer headers add colour-space fields after the 40 bytes; with
    // bit fields their first three are the masks a 40-byte header is
    // followed by.
    if (!core && headerSize != 40 && headerSize != 52 && headerSize != 56 && headerSize != 108 && headerSize != 124)
        return QByteArray();
    if (file.size() < kFileHeaderSize + static_cast<qsizetype>(headerSize))
        return QByteArray();
    const int coreBits = readU16(file, kFileHeaderSize + 10);
    // The 12-byte header has 16-bit sizes and no used count, so a new header is built from its
    // fields with the depth's full table. Longer headers are cut to their first 40 bytes.
    QByteArray dib = core ? infoHeader(readU16(file, kFileHeaderSize + 4), readU16(file, kFileHeaderSize + 6), coreBits,
                                       coreBits <= 8 ? 1 << coreBits : 0)
                          : file.mid(kFileHeaderSize, kInfoHeaderSize);
    // A header cut short still states its old length, such as 124, which Attach would refuse.
    writeU32(dib, 0, kInfoHeaderSize);
    qsizetype position = kFileHeaderSize + headerSize;
    if (!core && readU32(dib, kCompressionField) == kBitFields) {
        dib.append(file.mid(headerSize == kInfoHeaderSize ? position : kFileHeaderSize + kInfoHeaderSize, 12));
        // Masks after a 40-byte header are extra bytes to step over, from 54 to 66. In a longer
        // header they lie inside it, and the position is already past them.
        position += headerSize == kInfoHeaderSize ? 12 : 0;
    }
    // The old header's table has 3 bytes an entry.
    const int entrySize = core ? 3 : 4;
    const long long entries = tableEntries(dib);
    // Checked before the loop, so a damaged header claiming billions of entries ends here instead
    // of being copied.
    if (position + entries * entrySize > file.size())
        return QByteArray();
    for (long long entry = 0; entry < entries; ++entry) {
        // Both entry sizes begin with blue, green and red; the fourth byte is written as 0 in
        // either case.
        dib.append(file.mid(position, 3));
        dib.append('\0');
        position += entrySize;
    }
    // Some writers leave a gap before the pixels; the file header says where.
    position = std::max<qsizetype>(position, readU32(file, 10));
    const QByteArray pixels = file.mid(position);
    const std::uint32_t compression = readU32(dib, kCompressionField);
    // Coded pixels may leave their size at 0, and pixelBytesOf would then ask for as many bytes as
    // plain lines take. The rest of the file is stated as the size instead.
    if ((compression == kRle8 || compression == kRle4) && readU32(dib, kSizeImage) == 0)
        writeU32(dib, kSizeImage, static_cast<std::uint32_t>(pixels.size()));
    return dib + pixels;
}

bool CDibData::writeBitmapFile(const QString& path)
{
    if (IsEmpty())
        return fail(InvalidHandle);
    // Cuts off bytes that followed the pixels in the attached block, so that the size written
    // below matches the contents.
    const QByteArray dib = m_block.left(GetTotalSize());
    QByteArray file(kFileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    writeU32(file, 2, static_cast<std::uint32_t>(kFileHeaderSize + dib.size()));
    // Where the pixels start, counted from the file's first byte: 14 + 1064 = 1078 for a full
    // 8-bit table.
    writeU32(file, 10, static_cast<std::uint32_t>(kFileHeaderSize + GetHeaderAndTableSize()));
    if (!tw::text::saveFileAtomically(path, file + dib, &m_writeError))
        return fail(WriteFailed);
    return true;
}
