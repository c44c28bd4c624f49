#pragma once

#include "common/PaletteColour.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <vector>

// A device-independent bitmap held as one packed block, as the clipboard
// and .bmp files carry it: the 40-byte info header, three colour masks when
// the compression says bit fields, the colour table, then the rows, each
// padded to 4 bytes, bottom-up when the height is positive. Pixels are
// reached by (x, y) with row 0 the top line whatever the stored order.
class CDibData
{
public:
    // Why the last operation failed.
    enum Error { NoError, InvalidHandle, InvalidParameter, AlreadyInitialized, OutOfMemory, WriteFailed };

    static constexpr int kInfoHeaderSize = 40;
    static constexpr int kFileHeaderSize = 14;
    static constexpr std::uint32_t kRgb = 0;
    static constexpr std::uint32_t kRle8 = 1;
    static constexpr std::uint32_t kRle4 = 2;
    static constexpr std::uint32_t kBitFields = 3;

    CDibData() = default;

    // Takes over a packed DIB; refused (false, the block stays the caller's)
    // when one is attached already or the block is empty, short or not a
    // 40-byte-header DIB.
    bool Attach(const QByteArray& block);
    // Gives the block back; the object becomes empty.
    QByteArray Detach();
    bool IsEmpty() const { return m_block.isEmpty(); }
    Error GetLastError() const { return m_lastError; }

    int GetWidth() const;
    int GetHeight() const;
    int GetBitCount() const { return m_bitCount; }
    std::uint32_t GetCompression() const;
    // Offset of the pixels: header, masks and colour table.
    int GetHeaderAndTableSize() const;
    int GetTotalSize() const;
    int GetColourCount() const { return m_colourCount; }

    std::uint32_t GetRedMask() const { return m_masks[0]; }
    std::uint32_t GetGreenMask() const { return m_masks[1]; }
    std::uint32_t GetBlueMask() const { return m_masks[2]; }
    // Position of a mask's lowest bit, and 8 minus its width.
    int GetRightShift(int component) const { return m_rightShift[component]; }
    int GetLeftShift(int component) const { return m_leftShift[component]; }

    // The stored value: a colour index up to 8 bits, the packed pixel above;
    // -1 outside the picture.
    long long GetPixel(int x, int y) const;
    bool SetPixel(int x, int y, std::uint32_t value);
    // Through the colour table, the byte order or the masks.
    RgbColour GetPixelColour(int x, int y) const;
    bool SetPixelColour(int x, int y, const RgbColour& colour);

    // Copies entries (blue, green, red, 0 per entry as stored) from `first`
    // on, within the table.
    bool SetColourTable(int first, const std::vector<RgbColour>& colours);
    RgbColour GetTableColour(int index) const;
    // Index of the table colour with the smallest sum of component
    // differences; the first of equals wins; -1 without a table.
    int NearestColour(const RgbColour& colour) const;

    // The picture as an image to paint, and a DIB made from one (24 bits, or
    // the image's own palette depth when it has a colour table).
    QImage ToImage() const;
    bool CreateFromImage(const QImage& image);

    // Writes the .bmp file: the 14-byte file header, then the packed DIB.
    // An existing file is replaced only when the whole file was written.
    bool SaveBitmapFile(const QString& path);

    // Size of the colour table of a packed DIB's header in bytes: the used
    // colours, else the depth's full table up to 8 bits; 0 above.
    static int ColourTableSize(const QByteArray& block);

private:
    bool fail(Error error);
    int rowStride() const;
    const unsigned char* rowBytes(int y) const;
    unsigned char* rowBytes(int y);
    void computeShifts();
    std::uint32_t headerField(int offset) const;

    QByteArray m_block;
    int m_bitCount = 0;
    int m_colourCount = 0;
    int m_pixelOffset = 0;
    // Row offsets into the block, row 0 the top line.
    std::vector<int> m_rows;
    std::uint32_t m_masks[3] = {0, 0, 0};
    int m_rightShift[3] = {0, 0, 0};
    int m_leftShift[3] = {0, 0, 0};
    Error m_lastError = NoError;
};
