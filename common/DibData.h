#pragma once

#include "common/PaletteColour.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>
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
    // The system's reason when the last save failed with WriteFailed.
    QString GetWriteErrorString() const { return m_writeError; }

    int GetWidth() const;
    int GetHeight() const;
    int GetBitCount() const { return m_bitCount; }
    std::uint32_t GetCompression() const;
    // Offset of the pixels: header, masks and colour table.
    int GetHeaderAndTableSize() const;
    qsizetype GetTotalSize() const;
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

    // The picture as an image to paint (32-bit colour); null when the
    // pixels cannot be read (a damaged run-length stream, a picture too big
    // to hold).
    QImage ToImage() const;
    // The picture in an image of its own kind: up to 8 bits an indexed one
    // whose colour table holds the depth's full count of entries (missing
    // ones black), so that a DIB made from it has the same depth; 32-bit
    // colour above. Run-length pixels are decoded. Null as for ToImage.
    QImage MakeDibSection() const;
    // Makes a DIB of the image: 24 bits, or the smallest palette depth that
    // holds its colour table. With `runLength`, 4 and 8-bit pixels are
    // stored run-length coded.
    bool CreateFromImage(const QImage& image, bool runLength = false);

    // A new DIB of the same picture with `bits` a pixel (rounded up to a
    // DIB's depth); null for a coded source, for the source's own depth
    // and for depths that are not made this way. Deeper palettes keep the
    // table; 8 bits from 16 or more take the picture's own colours (a grey
    // ramp for a grey picture); 4 bits take the standard 16 colours, or with
    // `quantise16` the picture's own 16; 2 and 1 bits take greys.
    std::unique_ptr<CDibData> Convert(int bits, bool quantise16) const;
    // The picture's colours merged down to at most `maximum` (see
    // CColourQuantizer) into `table`; the count, or 0 when the pixels cannot
    // be read or more colours than the maximum remain.
    int QuantiseColours(std::vector<RgbColour>& table, int maximum, int colourBits) const;

    // Writes the .bmp file: the 14-byte file header, then the packed DIB:
    // the bitmap's when one is given, else the attached one. With
    // `runLength`, 4 and 8-bit pixels not coded yet are written run-length
    // coded. An existing file is replaced only when the whole file was
    // written.
    bool SaveBitmapFile(const QString& path, const QImage* bitmap = nullptr, bool runLength = false);

    // The packed DIB of a .bmp file's bytes, its header made the 40-byte one
    // whichever header the file has (the old 12-byte one, or a longer one
    // with colour-space fields) and its pixels taken from the file header's
    // offset; empty when the bytes are not a bitmap file.
    static QByteArray PackedDibOfFile(const QByteArray& file);

    // Size of the colour table of a packed DIB's header in bytes: the used
    // colours, else the depth's full table up to 8 bits; 0 above.
    static int ColourTableSize(const QByteArray& block);

private:
    bool fail(Error error);
    bool writeBitmapFile(const QString& path);
    bool isPlain() const;
    // The colour of a stored value.
    RgbColour colourOf(std::uint32_t pixel) const;
    bool isRunLength() const;
    bool decodeIndexes(QImage& section) const;
    void copyIndexesTo(CDibData& target) const;
    void mapColoursTo(CDibData& target) const;
    const unsigned char* rowBytes(int y) const;
    unsigned char* rowBytes(int y);
    void computeShifts();
    std::uint32_t headerField(int offset) const;

    QByteArray m_block;
    int m_bitCount = 0;
    int m_colourCount = 0;
    int m_pixelOffset = 0;
    // Row offsets into the block, row 0 the top line; none for coded
    // pixels, whose lines have no fixed place.
    std::vector<qsizetype> m_rows;
    std::uint32_t m_masks[3] = {0, 0, 0};
    int m_rightShift[3] = {0, 0, 0};
    int m_leftShift[3] = {0, 0, 0};
    Error m_lastError = NoError;
    QString m_writeError;
};
