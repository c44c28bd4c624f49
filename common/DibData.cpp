#include "common/DibData.h"

#include "platform/text/SafeSave.h"

#include <QtEndian>
#include <bit>
#include <cstdlib>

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
    for (int depth : {1, 2, 4, 8, 16, 24, 32}) {
        if (bits <= depth)
            return depth;
    }
    return 32;
}

int strideOf(int width, int bits)
{
    return ((width * roundedBitCount(bits) + 31) / 32) * 4;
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

int tableEntries(const QByteArray& block)
{
    const int bits = readU16(block, kBitCountField);
    const std::uint32_t used = readU32(block, kClrUsed);
    if (used != 0)
        return static_cast<int>(used);
    return bits <= 8 ? (1 << roundedBitCount(bits)) : 0;
}

}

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

int CDibData::GetTotalSize() const
{
    if (IsEmpty())
        return 0;
    const std::uint32_t sizeImage = headerField(kSizeImage);
    return m_pixelOffset + (sizeImage != 0 ? static_cast<int>(sizeImage) : GetHeight() * rowStride());
}

int CDibData::rowStride() const
{
    return strideOf(GetWidth(), m_bitCount);
}

bool CDibData::Attach(const QByteArray& block)
{
    if (block.isEmpty())
        return fail(InvalidHandle);
    if (!IsEmpty())
        return fail(AlreadyInitialized);
    if (block.size() < kInfoHeaderSize || readU32(block, 0) != kInfoHeaderSize)
        return fail(InvalidParameter);
    const int width = readI32(block, kWidth);
    const std::int32_t storedHeight = readI32(block, kHeight);
    const int bits = readU16(block, kBitCountField);
    const std::uint32_t compression = readU32(block, kCompressionField);
    const long long entries = tableEntries(block);
    if (width <= 0 || storedHeight == 0 || bits == 0 || bits > 32 || entries > 65536)
        return fail(InvalidParameter);
    const int height = std::abs(storedHeight);
    const bool bitFields = compression == kBitFields;
    const long long pixelOffset = kInfoHeaderSize + (bitFields ? 12 : 0) + 4 * entries;
    const std::uint32_t sizeImage = readU32(block, kSizeImage);
    const long long pixelBytes = sizeImage != 0 && compression != kRgb && compression != kBitFields
                                     ? sizeImage
                                     : static_cast<long long>(height) * strideOf(width, bits);
    if (pixelOffset + pixelBytes > block.size())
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
        if (bitFields) {
            for (int component = 0; component < 3; ++component)
                writeU32(m_block, kInfoHeaderSize + 4 * component, m_masks[component]);
        }
    }
    computeShifts();
    m_rows.resize(static_cast<size_t>(height));
    const int stride = strideOf(width, bits);
    for (int row = 0; row < height; ++row) {
        const int stored = storedHeight > 0 ? height - 1 - row : row;
        m_rows[static_cast<size_t>(row)] = m_pixelOffset + stored * stride;
    }
    m_lastError = NoError;
    return true;
}

void CDibData::computeShifts()
{
    for (int component = 0; component < 3; ++component) {
        const std::uint32_t mask = m_masks[component];
        m_rightShift[component] = mask ? std::countr_zero(mask) : 0;
        m_leftShift[component] = 8 - std::popcount(mask);
    }
}

QByteArray CDibData::Detach()
{
    QByteArray block = m_block;
    *this = CDibData();
    return block;
}

const unsigned char* CDibData::rowBytes(int y) const
{
    return reinterpret_cast<const unsigned char*>(m_block.constData()) + m_rows[static_cast<size_t>(y)];
}

unsigned char* CDibData::rowBytes(int y)
{
    return reinterpret_cast<unsigned char*>(m_block.data()) + m_rows[static_cast<size_t>(y)];
}

long long CDibData::GetPixel(int x, int y) const
{
    const std::uint32_t compression = GetCompression();
    if (IsEmpty() || x < 0 || y < 0 || x >= GetWidth() || y >= GetHeight() ||
        (compression != kRgb && compression != kBitFields))
        return -1;
    const unsigned char* row = rowBytes(y);
    const int bits = roundedBitCount(m_bitCount);
    if (bits <= 8) {
        // Most significant bits first within a byte.
        const int perByte = 8 / bits;
        const int shift = (perByte - 1 - x % perByte) * bits;
        return (row[x / perByte] >> shift) & ((1 << bits) - 1);
    }
    const unsigned char* pixel = row + x * (bits / 8);
    if (bits == 16)
        return pixel[0] | (pixel[1] << 8);
    if (bits == 24)
        return pixel[0] | (pixel[1] << 8) | (pixel[2] << 16);
    return static_cast<long long>(pixel[0] | (pixel[1] << 8) | (pixel[2] << 16) |
                                  (static_cast<std::uint32_t>(pixel[3]) << 24));
}

bool CDibData::SetPixel(int x, int y, std::uint32_t value)
{
    if (GetPixel(x, y) < 0)
        return false;
    unsigned char* row = rowBytes(y);
    const int bits = roundedBitCount(m_bitCount);
    if (bits <= 8) {
        const int perByte = 8 / bits;
        const int shift = (perByte - 1 - x % perByte) * bits;
        const unsigned mask = ((1u << bits) - 1) << shift;
        row[x / perByte] = static_cast<unsigned char>((row[x / perByte] & ~mask) | ((value << shift) & mask));
        return true;
    }
    unsigned char* pixel = row + x * (bits / 8);
    for (int byte = 0; byte < bits / 8; ++byte)
        pixel[byte] = static_cast<unsigned char>(value >> (8 * byte));
    return true;
}

RgbColour CDibData::GetTableColour(int index) const
{
    if (index < 0 || index >= m_colourCount)
        return {};
    const int offset = m_pixelOffset - 4 * m_colourCount + 4 * index;
    const auto* entry = reinterpret_cast<const unsigned char*>(m_block.constData()) + offset;
    return RgbColour{entry[2], entry[1], entry[0]};
}

RgbColour CDibData::GetPixelColour(int x, int y) const
{
    const long long value = GetPixel(x, y);
    if (value < 0)
        return {};
    const auto pixel = static_cast<std::uint32_t>(value);
    if (roundedBitCount(m_bitCount) <= 8)
        return GetTableColour(static_cast<int>(pixel));
    if (GetCompression() != kBitFields && roundedBitCount(m_bitCount) != 16)
        return RgbColour{static_cast<int>((pixel >> 16) & 0xFF), static_cast<int>((pixel >> 8) & 0xFF),
                         static_cast<int>(pixel & 0xFF)};
    int components[3];
    for (int c = 0; c < 3; ++c)
        components[c] = static_cast<int>(((pixel & m_masks[c]) >> m_rightShift[c]) << std::max(m_leftShift[c], 0));
    return RgbColour{components[0] & 0xFF, components[1] & 0xFF, components[2] & 0xFF};
}

bool CDibData::SetPixelColour(int x, int y, const RgbColour& colour)
{
    if (GetPixel(x, y) < 0)
        return false;
    if (roundedBitCount(m_bitCount) <= 8) {
        const int index = NearestColour(colour);
        return index >= 0 && SetPixel(x, y, static_cast<std::uint32_t>(index));
    }
    if (GetCompression() != kBitFields && roundedBitCount(m_bitCount) != 16)
        return SetPixel(x, y, static_cast<std::uint32_t>((colour.red << 16) | (colour.green << 8) | colour.blue));
    const int components[3] = {colour.red, colour.green, colour.blue};
    std::uint32_t pixel = 0;
    for (int c = 0; c < 3; ++c)
        pixel |= ((static_cast<std::uint32_t>(components[c]) >> std::max(m_leftShift[c], 0)) << m_rightShift[c]) &
                 m_masks[c];
    return SetPixel(x, y, pixel);
}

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
    if (IsEmpty() || GetPixel(0, 0) < 0)
        return QImage();
    QImage image(GetWidth(), GetHeight(), QImage::Format_RGB32);
    for (int y = 0; y < GetHeight(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < GetWidth(); ++x) {
            const RgbColour colour = GetPixelColour(x, y);
            line[x] = qRgb(colour.red, colour.green, colour.blue);
        }
    }
    return image;
}

bool CDibData::CreateFromImage(const QImage& source)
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
    const int bits = indexed ? (colours <= 2 ? 1 : (colours <= 16 ? 4 : 8)) : 24;
    const int stride = strideOf(image.width(), bits);
    const int tableSize = indexed ? 4 * (1 << bits) : 0;
    QByteArray block(kInfoHeaderSize + tableSize + stride * image.height(), '\0');
    writeU32(block, 0, kInfoHeaderSize);
    writeU32(block, kWidth, static_cast<std::uint32_t>(image.width()));
    writeU32(block, kHeight, static_cast<std::uint32_t>(image.height()));
    qToLittleEndian<std::uint16_t>(1, block.data() + 12);
    qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(bits), block.data() + kBitCountField);
    writeU32(block, kSizeImage, static_cast<std::uint32_t>(stride * image.height()));
    if (!Attach(block))
        return false;
    if (indexed) {
        std::vector<RgbColour> table;
        for (QRgb entry : image.colorTable())
            table.push_back(RgbColour{qRed(entry), qGreen(entry), qBlue(entry)});
        SetColourTable(0, table);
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

bool CDibData::SaveBitmapFile(const QString& path)
{
    if (IsEmpty())
        return fail(InvalidHandle);
    const int total = GetTotalSize();
    QByteArray file(kFileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    writeU32(file, 2, static_cast<std::uint32_t>(kFileHeaderSize + total));
    writeU32(file, 10, static_cast<std::uint32_t>(kFileHeaderSize + GetHeaderAndTableSize()));
    file.append(m_block.left(total));
    if (!tw::text::saveFileAtomically(path, file))
        return fail(WriteFailed);
    return true;
}
