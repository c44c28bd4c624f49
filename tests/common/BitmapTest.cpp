/*
 * Checks how device-independent bitmaps are attached, converted, saved, loaded and painted.
 * Pictures come in by two roads: packedDib writes a block byte by byte, so its fields and bits are
 * known beforehand, while indexedPicture and rgbPicture build a QImage that CreateFromImage turns
 * into a DIB. Saved files are checked in their raw fields and again as the picture CBitmapFile
 * loads from them. The damaged files are copies of a good one, cut or changed in one place, so
 * that a single defect explains each refusal.
 */
#include "common/BitmapFile.h"
#include "common/DibData.h"
#include "common/DibPainting.h"

#include "fixtures/TempFolder.h"

#include <QPainter>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// A packed DIB: 40-byte header, optional masks, table, rows as given
// (already padded and in stored order).
QByteArray packedDib(int width, int height, int bits, std::uint32_t compression, const std::vector<std::uint32_t>& masks,
                     const std::vector<RgbColour>& table, const QByteArray& rows)
{
    // Fields that are not written below, such as the image size at offset 20, stay zero.
    QByteArray block(40, '\0');
    qToLittleEndian<std::uint32_t>(40, block.data());
    qToLittleEndian<std::int32_t>(width, block.data() + 4);
    // The sign goes in unchanged: a positive height means the bottom row is stored first, a
    // negative one the top row. The caller has to order the rows to match.
    qToLittleEndian<std::int32_t>(height, block.data() + 8);
    qToLittleEndian<std::uint16_t>(1, block.data() + 12);
    qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(bits), block.data() + 14);
    qToLittleEndian<std::uint32_t>(compression, block.data() + 16);
    // The real number of entries is recorded, so a short table is read at its own length: three
    // entries of an 8-bit picture take 12 bytes, not 1024.
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(table.size()), block.data() + 32);
    for (std::uint32_t mask : masks) {
        char bytes[4];
        qToLittleEndian(mask, bytes);
        block.append(bytes, 4);
    }
    // Entries are stored as blue, green, red and a zero byte, so kRed becomes 00 00 FF 00.
    for (const RgbColour& colour : table) {
        block.append(static_cast<char>(colour.blue));
        block.append(static_cast<char>(colour.green));
        block.append(static_cast<char>(colour.red));
        block.append('\0');
    }
    return block + rows;
}

const RgbColour kBlack{0, 0, 0};
const RgbColour kWhite{255, 255, 255};
const RgbColour kRed{255, 0, 0};

}

// The same picture is attached in both stored orders, and the same questions must get the same
// answers. Column 8 is refused although the padded 4-byte row has bits for it, and a stored height
// of -2 is reported as 2.
TEST(DibData, RowZeroIsTheTopLineWhateverTheStoredOrder)
{
    // Two rows of a 1-bit picture, 4 bytes each: top row black, bottom white.
    const QByteArray topRow("\x00\x00\x00\x00", 4);
    const QByteArray bottomRow("\xFF\x00\x00\x00", 4);
    CDibData bottomUp;
    CDibData topDown;
    ASSERT_TRUE(bottomUp.Attach(packedDib(8, 2, 1, CDibData::kRgb, {}, {kBlack, kWhite}, bottomRow + topRow)));
    ASSERT_TRUE(topDown.Attach(packedDib(8, -2, 1, CDibData::kRgb, {}, {kBlack, kWhite}, topRow + bottomRow)));

    for (CDibData* dib : {&bottomUp, &topDown}) {
        EXPECT_EQ(dib->GetPixel(0, 0), 0);
        EXPECT_EQ(dib->GetPixel(7, 1), 1);
        EXPECT_EQ(dib->GetPixelColour(3, 1), kWhite);
        EXPECT_EQ(dib->GetPixel(8, 0), -1) << "outside the picture";
        EXPECT_EQ(dib->GetHeight(), 2);
    }
    // An indexed pixel can only hold a table index, so the colour is replaced by its nearest
    // entry. The pixel was 0 before, so the 1 read back shows that it was written, and in the top
    // row although that row is stored last.
    ASSERT_TRUE(bottomUp.SetPixelColour(2, 0, RgbColour{250, 240, 250}));
    EXPECT_EQ(bottomUp.GetPixel(2, 0), 1) << "the nearest table colour is white";
}

TEST(DibData, MasksShiftsAndNearestColour)
{
    // 16 bits with five red, six green and five blue bits, red highest.
    CDibData rgb565;
    // The one pixel is 0xF800, stored low byte first and padded to a 4-byte row: full red, no
    // green, no blue.
    ASSERT_TRUE(rgb565.Attach(packedDib(1, 1, 16, CDibData::kBitFields, {0xF800, 0x07E0, 0x001F}, {},
                                        QByteArray("\x00\xF8\x00\x00", 4))));
    // The right shift brings a component's lowest mask bit down to bit 0, and the left shift
    // widens it to 8 bits. Red's five bits start at bit 11, so they shift left by 8 - 5 = 3; green
    // has six bits and needs only 2. Full red is therefore 31 << 3 = 248, not 255.
    EXPECT_EQ(rgb565.GetRightShift(0), 11);
    EXPECT_EQ(rgb565.GetRightShift(1), 5);
    EXPECT_EQ(rgb565.GetRightShift(2), 0);
    EXPECT_EQ(rgb565.GetLeftShift(0), 3);
    EXPECT_EQ(rgb565.GetLeftShift(1), 2);
    EXPECT_EQ(rgb565.GetLeftShift(2), 3);
    EXPECT_EQ(rgb565.GetPixelColour(0, 0), (RgbColour{248, 0, 0}));

    // Bit fields given as zero take the depth's standard 5-5-5 layout.
    CDibData defaulted;
    ASSERT_TRUE(defaulted.Attach(packedDib(1, 1, 16, CDibData::kBitFields, {0, 0, 0}, {}, QByteArray(4, '\0'))));
    EXPECT_EQ(defaulted.GetRedMask(), 0x7C00u);
    EXPECT_EQ(defaulted.GetRightShift(0), 10);

    // An exact match wins even when a later entry is just as near.
    CDibData indexed;
    // Entries 1 and 2 are both red, so a tie must go to the lower index. For 200, 10, 10 the
    // squared distance to red is 55² + 10² + 10² = 3225, far below the 40200 to black. An empty
    // DIB has no entry to offer and answers -1.
    ASSERT_TRUE(indexed.Attach(packedDib(1, 1, 8, CDibData::kRgb, {}, {kBlack, kRed, kRed}, QByteArray(4, '\0'))));
    EXPECT_EQ(indexed.NearestColour(kRed), 1);
    EXPECT_EQ(indexed.NearestColour(RgbColour{200, 10, 10}), 1);
    EXPECT_EQ(CDibData().NearestColour(kRed), -1);
}

TEST(DibData, AttachRefusesWhatIsNotAWholeDib)
{
    // A complete block of 40 + 8 + 4 = 52 bytes; the failing rows cut it to 39 and to 51 bytes or
    // change its size field.
    const QByteArray good = packedDib(8, 1, 1, CDibData::kRgb, {}, {kBlack, kWhite}, QByteArray(4, '\0'));
    struct Row
    {
        const char* name;
        QByteArray block;
        CDibData::Error error;
    };
    QByteArray coreHeader = good;
    // Asking for data() gives the copy its own bytes, so good keeps its 40-byte header size.
    qToLittleEndian<std::uint32_t>(12, coreHeader.data());
    // In the last row a line takes (2^31 - 1) x 4 bytes and there are 2^30 + 1 lines. The product
    // is 2^63 + 2^32 - 4, just past the largest signed 64-bit number, so a size check that wrapped
    // round could let the 4-byte block through.
    const std::vector<Row> rows = {
        {"empty", QByteArray(), CDibData::InvalidHandle},
        {"shorter than a header", good.left(39), CDibData::InvalidParameter},
        {"other header size", coreHeader, CDibData::InvalidParameter},
        {"rows missing", good.left(good.size() - 1), CDibData::InvalidParameter},
        // Its lines' bytes are more than a 64-bit count holds.
        {"lines past any size", packedDib(0x7FFFFFFF, 0x40000001, 32, CDibData::kRgb, {}, {}, QByteArray(4, '\0')),
         CDibData::InvalidParameter},
    };
    for (const Row& row : rows) {
        CDibData dib;
        EXPECT_FALSE(dib.Attach(row.block)) << row.name;
        EXPECT_EQ(dib.GetLastError(), row.error) << row.name;
        EXPECT_TRUE(dib.IsEmpty()) << row.name;
    }
    // A DIB that already holds a block refuses another, even an equal one, and keeps what it has.
    // Detach hands the block back byte for byte and leaves the DIB empty.
    CDibData dib;
    ASSERT_TRUE(dib.Attach(good));
    EXPECT_FALSE(dib.Attach(good));
    EXPECT_EQ(dib.GetLastError(), CDibData::AlreadyInitialized);
    EXPECT_EQ(dib.Detach(), good);
    EXPECT_TRUE(dib.IsEmpty());
}

TEST(DibData, SavedBitmapFileHasTheFileHeaderBeforeThePackedDib)
{
    tw::test::TempFolder folder;
    // The length is given because the literal contains zero bytes, at which a plain C string would
    // end. 0x80 sets only the leftmost pixel, which makes it white and the other seven black.
    const QByteArray packed = packedDib(8, 1, 1, CDibData::kRgb, {}, {kBlack, kWhite}, QByteArray("\x80\0\0\0", 4));
    CDibData dib;
    ASSERT_TRUE(dib.Attach(packed));
    ASSERT_TRUE(dib.SaveBitmapFile(folder.filePath("mono.bmp")));

    const QByteArray file = folder.read("mono.bmp");
    EXPECT_TRUE(file.startsWith("BM"));
    // The field at offset 2 holds the size of the whole file, here 14 + 52 = 66, and the one at
    // offset 10 tells where the pixels start, here 62.
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(file.constData() + 2), static_cast<std::uint32_t>(file.size()));
    EXPECT_EQ(qFromLittleEndian<std::uint32_t>(file.constData() + 10), 14u + 40u + 8u);
    EXPECT_EQ(file.mid(14), packed);

    // Qt reads it back as the same picture.
    CBitmapFile loaded;
    ASSERT_TRUE(loaded.Load(folder.filePath("MONO.BMP"))) << "the name is found whatever its case";
    EXPECT_EQ(loaded.GetWidth(), 8);
    EXPECT_EQ(QColor(loaded.GetImage().pixel(0, 0)), QColor(Qt::white));
    EXPECT_EQ(QColor(loaded.GetImage().pixel(1, 0)), QColor(Qt::black));
}

// A missing file and an unreadable one both make Load return false, but they leave different
// pictures: the first shows MissingPicture, the second leaves the object empty. A caller that
// looks only at IsEmpty would take a missing file for a loaded one.
TEST(BitmapFile, MissingAndForeignFilesAreRefused)
{
    tw::test::TempFolder folder;
    CBitmapFile missing;
    EXPECT_FALSE(missing.Load(folder.filePath("none.bmp")));
    EXPECT_FALSE(missing.IsEmpty()) << "a missing file shows the stand-in picture";
    EXPECT_EQ(missing.GetImage(), CBitmapFile::MissingPicture());

    QImage jpegSource(4, 4, QImage::Format_RGB32);
    jpegSource.fill(Qt::red);
    // The file is a valid picture, just not a bitmap, so its refusal shows that Load does not
    // accept every format Qt can read.
    ASSERT_TRUE(jpegSource.save(folder.filePath("photo.jpg"), "JPG"));
    CBitmapFile notBitmap;
    EXPECT_FALSE(notBitmap.Load(folder.filePath("photo.jpg")));
    EXPECT_TRUE(notBitmap.IsEmpty());

    folder.write("short.bmp", "BM\x10");
    CBitmapFile shortFile;
    EXPECT_FALSE(shortFile.Load(folder.filePath("short.bmp")));
    EXPECT_TRUE(shortFile.IsEmpty());
}

TEST(DibPainting, PicturesBecomeDibsAndKeyColoursStayTransparent)
{
    // Three pixels of 24 bits take 9 bytes, which a DIB pads to 12, so a wrong row length would
    // shift the second line and spoil the pixel at 1, 1.
    QImage picture(3, 2, QImage::Format_RGB32);
    picture.fill(Qt::magenta);
    picture.setPixel(1, 1, qRgb(10, 20, 30));
    QSize size;
    CDibData dib;
    ASSERT_TRUE(dib.Attach(BitmapToDib(picture, &size)));
    EXPECT_EQ(size, QSize(3, 2));
    EXPECT_EQ(dib.GetBitCount(), 24);
    EXPECT_EQ(dib.GetPixelColour(1, 1), (RgbColour{10, 20, 30}));
    EXPECT_EQ(dib.ToImage(), picture.convertToFormat(QImage::Format_RGB32));

    QImage target(5, 4, QImage::Format_RGB32);
    target.fill(Qt::blue);
    {
        // The inner block ends the painter before the pixels are read, and before a second painter
        // is begun on the same image.
        QPainter painter(&target);
        DrawTransparentBitmap(painter, picture, 1, 1, QColor(Qt::magenta));
    }
    EXPECT_EQ(QColor(target.pixel(1, 1)), QColor(Qt::blue)) << "key colour shows what was beneath";
    // The picture is drawn from 1, 1, so its own pixel 1, 1 lands at 2, 2.
    EXPECT_EQ(target.pixel(2, 2), qRgb(10, 20, 30));

    // A DIB with a colour table leaves the painter's background colour out.
    CDibData indexed;
    ASSERT_TRUE(indexed.Attach(packedDib(8, 1, 1, CDibData::kRgb, {}, {kBlack, kWhite}, QByteArray("\x0F\0\0\0", 4))));
    target.fill(Qt::blue);
    {
        QPainter painter(&target);
        // The painter's background names the colour to leave out, here black, table entry 0. The
        // byte 0x0F makes pixels 0 to 3 black and 4 to 7 white, so column 3 is the last to stay
        // blue; the target is 5 wide and cuts off the rest.
        painter.setBackground(Qt::black);
        PaintDibTransparent(painter, indexed, 0, 0);
    }
    EXPECT_EQ(QColor(target.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(QColor(target.pixel(4, 0)), QColor(Qt::white));
}

namespace {

// An indexed picture with `colours` distinct colours in runs and single
// pixels, so that run-length coding meets both.
QImage indexedPicture(int width, int height, int colours)
{
    QImage picture(width, height, QImage::Format_Indexed8);
    QList<QRgb> table;
    // Multiplying by the odd number 13 gives each index below 256 its own red value, so no two
    // entries are alike. The count must not exceed 256, the most an 8-bit index reaches.
    for (int index = 0; index < colours; ++index)
        table.append(qRgb(index * 13 % 256, 255 - index * 7 % 256, index * 50 % 256));
    picture.setColorTable(table);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, static_cast<uint>(x % 7 == 0 ? (x * y + 1) % colours : (x / 4 + y) % colours));
    }
    return picture;
}

// Lays the colours out row by row from the top left; the height follows from their number. That
// number must be a multiple of width, or the last pixels fall below the picture.
QImage rgbPicture(const std::vector<RgbColour>& pixels, int width)
{
    QImage picture(width, static_cast<int>(pixels.size()) / width, QImage::Format_RGB32);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const RgbColour& colour = pixels[i];
        picture.setPixel(static_cast<int>(i) % width, static_cast<int>(i) / width,
                         qRgb(colour.red, colour.green, colour.blue));
    }
    return picture;
}

// Reads four bytes, lowest first, without checking the length, so the file must reach at least to
// offset + 4. Offsets count from the start of the file: header fields are their own offset plus
// 14.
std::uint32_t fileField(const QByteArray& file, int offset)
{
    return qFromLittleEndian<std::uint32_t>(file.constData() + offset);
}

const RgbColour kBlue{0, 0, 255};

}

TEST(DibData, QuantisedColoursOfAKnownPicture)
{
    CDibData dib;
    // Six pixels with four different colours; the repeated red and white must be counted once.
    ASSERT_TRUE(dib.CreateFromImage(rgbPicture({kWhite, kRed, kBlack, kBlue, kRed, kWhite}, 3)));
    std::vector<RgbColour> table;
    // In the tree's order: the top bits of red, green and blue (red highest).
    EXPECT_EQ(dib.QuantiseColours(table, 256, 8), 4);
    EXPECT_EQ(table, (std::vector<RgbColour>{kBlack, kBlue, kRed, kWhite}));

    CDibData twoColours;
    // The table still holds the four colours from before, so a size of 2 shows that it is replaced
    // and not added to.
    ASSERT_TRUE(twoColours.CreateFromImage(rgbPicture({kRed, kBlue, kBlue, kRed}, 2)));
    EXPECT_EQ(twoColours.QuantiseColours(table, 256, 8), 2);
    EXPECT_EQ(table.size(), 2u);

    // Even fully merged colours leave one entry, which is more than a maximum of 0, so the call
    // gives up and returns 0.
    EXPECT_EQ(dib.QuantiseColours(table, 0, 8), 0) << "more colours remain than the maximum";
    CDibData coded;
    QImage picture = indexedPicture(9, 2, 40);
    ASSERT_TRUE(coded.CreateFromImage(picture, true));
    EXPECT_EQ(coded.QuantiseColours(table, 256, 8), 0) << "coded pixels are not counted";
}

// The way to 8 bits and back loses nothing while the picture has no more than 256 colours. Red
// occurs twice, so six pixels need five entries, and header and table take 40 + 20 = 60 bytes.
TEST(DibData, ColoursSurviveTwentyFourToEightToTwentyFourBits)
{
    const std::vector<RgbColour> colours = {kRed, {10, 200, 30}, kBlue, {99, 98, 97}, kWhite, kRed};
    const QImage picture = rgbPicture(colours, 3);
    CDibData dib;
    ASSERT_TRUE(dib.CreateFromImage(picture));
    const std::unique_ptr<CDibData> eight = dib.Convert(8, false);
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->GetBitCount(), 8);
    EXPECT_EQ(eight->GetColourCount(), 5) << "a short table is recorded as the used colours";
    EXPECT_EQ(eight->GetHeaderAndTableSize(), 40 + 4 * 5);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(eight->GetPixelColour(i % 3, i / 3), colours[static_cast<size_t>(i)]) << i;
    const std::unique_ptr<CDibData> back = eight->Convert(24, false);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetBitCount(), 24);
    EXPECT_EQ(back->ToImage(), picture);

    // A grey picture takes the full grey ramp, each level its own index.
    CDibData grey;
    // Three levels would fit in a table of three, but a purely grey picture gets all 256, so that
    // a pixel's index is its brightness: 77 is stored as 77.
    ASSERT_TRUE(grey.CreateFromImage(rgbPicture({{0, 0, 0}, {77, 77, 77}, {200, 200, 200}}, 3)));
    const std::unique_ptr<CDibData> ramp = grey.Convert(8, false);
    ASSERT_TRUE(ramp);
    EXPECT_EQ(ramp->GetColourCount(), 256);
    EXPECT_EQ(ramp->GetPixel(1, 0), 77);
    EXPECT_EQ(ramp->GetPixel(2, 0), 200);
    EXPECT_EQ(ramp->GetTableColour(200), (RgbColour{200, 200, 200}));
}

// One coloured pixel beside a black one is converted to each depth. Up to 4 bits the colour moves
// to the nearest fixed one, such as 120 to 128 or 130 to 128, unless quantise16 asks for the
// picture's own colours. At 16 bits the low three bits are lost: 255 becomes 248 and 7 becomes 0.
TEST(DibData, ConvertToEachDepth)
{
    struct Row
    {
        const char* name;
        RgbColour colour;
        int bits;
        bool quantise16;
        int expectedBits;
        RgbColour expected;
    };
    const std::vector<Row> rows = {
        {"1 bit: light grey is white", {200, 200, 200}, 1, false, 1, kWhite},
        {"1 bit: dark grey is black", {20, 20, 20}, 1, false, 1, kBlack},
        {"2 bits: four greys", {120, 120, 120}, 2, false, 2, {128, 128, 128}},
        {"2 bits: silver", {180, 190, 200}, 2, false, 2, {192, 192, 192}},
        {"4 bits: the standard colours", {250, 10, 10}, 4, false, 4, kRed},
        {"4 bits: olive", {120, 130, 10}, 4, false, 4, {128, 128, 0}},
        {"4 bits: the picture's own colours", {250, 10, 10}, 4, true, 4, {250, 10, 10}},
        {"3 bits round up to 4", {0, 120, 130}, 3, false, 4, {0, 128, 128}},
        {"16 bits: five bits a component", {255, 128, 7}, 16, false, 16, {248, 128, 0}},
        {"32 bits", {1, 2, 3}, 32, false, 32, {1, 2, 3}},
    };
    for (const Row& row : rows) {
        CDibData dib;
        ASSERT_TRUE(dib.CreateFromImage(rgbPicture({row.colour, kBlack}, 2)));
        const std::unique_ptr<CDibData> converted = dib.Convert(row.bits, row.quantise16);
        ASSERT_TRUE(converted) << row.name;
        EXPECT_EQ(converted->GetBitCount(), row.expectedBits) << row.name;
        EXPECT_EQ(converted->GetWidth(), 2) << row.name;
        EXPECT_EQ(converted->GetPixelColour(0, 0), row.expected) << row.name;
        EXPECT_EQ(converted->GetPixelColour(1, 0), kBlack) << row.name;
    }

    // A deeper palette keeps the table and the indexes.
    CDibData mono;
    // The byte 0x0F gives four red pixels and then four blue ones. The conversion must carry
    // indexes 0 and 1 over as they are and keep two entries, not fill the table up to 256.
    ASSERT_TRUE(mono.Attach(packedDib(8, 1, 1, CDibData::kRgb, {}, {kRed, kBlue}, QByteArray("\x0F\0\0\0", 4))));
    const std::unique_ptr<CDibData> eight = mono.Convert(8, false);
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->GetColourCount(), 2);
    EXPECT_EQ(eight->GetPixel(3, 0), 0);
    EXPECT_EQ(eight->GetPixel(4, 0), 1);
    EXPECT_EQ(eight->GetPixelColour(7, 0), kBlue);

    CDibData coded;
    ASSERT_TRUE(coded.CreateFromImage(indexedPicture(5, 2, 30), true));
    CDibData deep;
    ASSERT_TRUE(deep.CreateFromImage(rgbPicture({kRed}, 1)));
    // Refusal is a null pointer, so callers must test the result before using it. The source's own
    // depth, depths outside 1 to 32, coded pixels and an empty DIB are all refused.
    EXPECT_FALSE(deep.Convert(24, false)) << "its own depth";
    EXPECT_FALSE(deep.Convert(0, false));
    EXPECT_FALSE(deep.Convert(33, false));
    EXPECT_FALSE(coded.Convert(24, false)) << "coded pixels";
    EXPECT_FALSE(CDibData().Convert(8, false));
}

TEST(DibData, RunLengthPicturesAreWrittenAndReadBackEqual)
{
    tw::test::TempFolder folder;
    struct Row
    {
        const char* name;
        QImage picture;
        std::uint32_t compression;
    };
    // The number of colours picks the coding: 16 fit into half a byte, 40 need a whole one, and a
    // true-colour picture stays uncoded although coding is asked for. At 37 pixels a line also
    // ends in the middle of a byte.
    const std::vector<Row> rows = {
        {"16 colours, odd width", indexedPicture(37, 5, 16), CDibData::kRle4},
        {"40 colours", indexedPicture(300, 4, 40), CDibData::kRle8},
        {"many colours are not coded", QImage(indexedPicture(6, 3, 40).convertToFormat(QImage::Format_RGB32)),
         CDibData::kRgb},
    };
    for (const Row& row : rows) {
        const QString path = folder.filePath(QStringLiteral("coded.bmp"));
        // The picture to save is passed as an argument, so the DIB itself can stay empty.
        CDibData unused;
        ASSERT_TRUE(unused.SaveBitmapFile(path, &row.picture, true)) << row.name;
        const QByteArray file = folder.read(QStringLiteral("coded.bmp"));
        EXPECT_EQ(fileField(file, 14 + 16), row.compression) << row.name;
        EXPECT_EQ(fileField(file, 2), static_cast<std::uint32_t>(file.size())) << row.name;

        const QImage expected = row.picture.convertToFormat(QImage::Format_RGB32);
        CBitmapFile loaded;
        ASSERT_TRUE(loaded.Load(path)) << row.name;
        EXPECT_EQ(loaded.GetImage(), expected) << row.name;
        // The toolkit's own reader decodes the file to the same picture.
        EXPECT_EQ(QImage(path, "BMP").convertToFormat(QImage::Format_RGB32), expected) << row.name;
    }

    // An attached plain DIB is written coded when asked; it stays plain.
    CDibData plain;
    // With a null picture the attached DIB is what gets written. Coding happens only on the way to
    // the file, so the compression in memory must still be kRgb afterwards.
    ASSERT_TRUE(plain.CreateFromImage(indexedPicture(11, 3, 200)));
    ASSERT_TRUE(plain.SaveBitmapFile(folder.filePath(QStringLiteral("attached.bmp")), nullptr, true));
    EXPECT_EQ(fileField(folder.read(QStringLiteral("attached.bmp")), 14 + 16), CDibData::kRle8);
    EXPECT_EQ(plain.GetCompression(), CDibData::kRgb);
    CBitmapFile loaded;
    ASSERT_TRUE(loaded.Load(folder.filePath(QStringLiteral("attached.bmp"))));
    EXPECT_EQ(loaded.GetImage(), plain.ToImage());
}

TEST(BitmapFile, DamagedFilesAreRefused)
{
    tw::test::TempFolder folder;
    CDibData plain;
    ASSERT_TRUE(plain.CreateFromImage(indexedPicture(8, 3, 200)));
    ASSERT_TRUE(plain.SaveBitmapFile(folder.filePath(QStringLiteral("plain.bmp"))));
    const QByteArray good = folder.read(QStringLiteral("plain.bmp"));
    CDibData unused;
    const QImage codedPicture = indexedPicture(8, 3, 200);
    ASSERT_TRUE(unused.SaveBitmapFile(folder.filePath(QStringLiteral("coded.bmp")), &codedPicture, true));
    const QByteArray coded = folder.read(QStringLiteral("coded.bmp"));
    // The start of the coded pixels is read from the file itself, so it stays right whatever
    // length the colour table has.
    const int pixels = static_cast<int>(fileField(coded, 10));

    // Takes the file by value, so good and coded stay whole for the next row, and overwrites four
    // bytes with the low byte first.
    auto changed = [](QByteArray bytes, int offset, std::uint32_t value) {
        qToLittleEndian(value, bytes.data() + offset);
        return bytes;
    };
    QByteArray overrun = coded;
    overrun[pixels] = char(200);  // the first run claims more pixels than a line holds
    struct Row
    {
        const char* name;
        QByteArray file;
    };
    // The last row puts the whole file's length into the image size field. The headers and table
    // are counted in it too, so it claims more than the bytes left after the pixel offset.
    const std::vector<Row> rows = {
        {"pixels cut short", good.left(good.size() - 1)},
        {"colour table cut short", good.left(14 + 40 + 100)},
        {"header cut short", good.left(30)},
        {"unknown header size", changed(good, 14, 20)},
        {"no width", changed(good, 14 + 4, 0)},
        {"pixel offset past the end", changed(good, 10, static_cast<std::uint32_t>(good.size() + 10))},
        {"coded pixels cut short", coded.left(coded.size() - 3)},
        {"coded run past the line's end", overrun},
        {"coded size past the end", changed(coded, 14 + 20, static_cast<std::uint32_t>(coded.size()))},
    };
    // A new CBitmapFile for each row makes sure that an empty result comes from this load and not
    // from an earlier one.
    for (const Row& row : rows) {
        folder.write(QStringLiteral("damaged.bmp"), row.file);
        CBitmapFile bitmap;
        EXPECT_FALSE(bitmap.Load(folder.filePath(QStringLiteral("damaged.bmp")))) << row.name;
        EXPECT_TRUE(bitmap.IsEmpty()) << row.name;
    }
}

TEST(BitmapFile, OtherHeadersReadAsTheirPicture)
{
    tw::test::TempFolder folder;
    // The same 8 x 1 1-bit picture (white, then black) with the old 12-byte
    // header and 3-byte table entries, and with a 124-byte header whose
    // colour-space fields are left zero.
    QByteArray core("BM\0\0\0\0\0\0\0\0\0\0\0\0", 14);
    // The old header has 16-bit width, height, planes and depth after its size, so a reader that
    // expects 32-bit fields would find neither 8 nor 1.
    core += QByteArray("\x0C\0\0\0\x08\0\x01\0\x01\0\x01\0", 12);
    core += QByteArray("\0\0\0\xFF\xFF\xFF", 6);
    // The pixel offset is the length so far, 14 + 12 + 6 = 32, so it has to be set before the
    // pixels are appended.
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(core.size()), core.data() + 10);
    core += QByteArray("\x80\0\0\0", 4);

    QByteArray longHeader = QByteArray("BM", 2) + QByteArray(12, '\0') +
                            packedDib(8, 1, 1, CDibData::kRgb, {}, {kBlack, kWhite}, QByteArray("\x80\0\0\0", 4));
    // The longer header is made by raising the size field to 124 and inserting the 84 missing
    // bytes after the first 40, which moves the table to 138. This has to come before the gap,
    // whose position counts on it.
    qToLittleEndian<std::uint32_t>(124, longHeader.data() + 14);
    longHeader.insert(14 + 40, QByteArray(124 - 40, '\0'));
    // A gap of 6 bytes before the pixels, which the file header's offset skips.
    longHeader.insert(14 + 124 + 8, QByteArray(6, '\x55'));
    // The pixels now start at 152. Reading them straight after the table would find 0x55, bits
    // 0101, and show black before white, the opposite of what is expected.
    qToLittleEndian<std::uint32_t>(14 + 124 + 8 + 6, longHeader.data() + 10);

    // Both files leave the size field at offset 2 zero, so loading must not depend on it.
    for (const auto& [name, file] : {std::pair{"12-byte header", core}, std::pair{"124-byte header", longHeader}}) {
        folder.write(QStringLiteral("other.bmp"), file);
        CBitmapFile bitmap;
        ASSERT_TRUE(bitmap.Load(folder.filePath(QStringLiteral("other.bmp")))) << name;
        EXPECT_EQ(bitmap.GetWidth(), 8) << name;
        EXPECT_EQ(bitmap.GetHeight(), 1) << name;
        EXPECT_EQ(QColor(bitmap.GetImage().pixel(0, 0)), QColor(Qt::white)) << name;
        EXPECT_EQ(QColor(bitmap.GetImage().pixel(1, 0)), QColor(Qt::black)) << name;
    }
}

TEST(DibPainting, StretchedPictureLeavesItsKeyEntriesTransparent)
{
    // 2 x 2 pixels, 4 bits: red, white / green, red; the second red entry
    // (index 3) is the key colour too.
    const RgbColour green{0, 255, 0};
    CDibData dib;
    // Each byte holds two pixels with the left one in the high half: 0x12 is red and white, 0x43
    // is green and the second red. The height is negative, so the first row given is the top one.
    ASSERT_TRUE(dib.Attach(packedDib(2, -2, 4, CDibData::kRgb, {}, {kBlack, kRed, kWhite, kRed, green},
                                     QByteArray("\x12\0\0\0\x43\0\0\0", 8))));
    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(Qt::blue);
    {
        QPainter painter(&target);
        painter.setBackground(QColor(Qt::red));
        // The whole picture over a 6 x 6 square: each pixel becomes 3 x 3.
        ASSERT_TRUE(StretchDibTransparent(painter, QRect(1, 1, 6, 6), QRect(0, 0, 2, 2), dib));
    }
    // The target is captured by reference, so the same helper also reads what the second painting
    // leaves.
    auto at = [&target](int x, int y) { return QColor(target.pixel(x, y)); };
    EXPECT_EQ(at(0, 0), QColor(Qt::blue)) << "outside the destination";
    // The square covers 1 to 6 both ways, so source column 0 fills 1 to 3 and column 1 fills 4 to
    // 6. Checking both reds shows that the key is matched by colour and not by a single index.
    EXPECT_EQ(at(1, 1), QColor(Qt::blue)) << "key entry 1";
    EXPECT_EQ(at(3, 3), QColor(Qt::blue));
    EXPECT_EQ(at(4, 1), QColor(Qt::white));
    EXPECT_EQ(at(6, 3), QColor(Qt::white));
    EXPECT_EQ(at(1, 4), QColor(Qt::green));
    EXPECT_EQ(at(6, 6), QColor(Qt::blue)) << "key entry 3";
    EXPECT_EQ(at(7, 7), QColor(Qt::blue)) << "outside the destination";

    // A part of the picture: its right column over the whole target.
    target.fill(Qt::blue);
    {
        QPainter painter(&target);
        painter.setBackground(QColor(Qt::red));
        ASSERT_TRUE(StretchDibTransparent(painter, QRect(0, 0, 8, 8), QRect(1, 0, 1, 2), dib));
    }
    EXPECT_EQ(at(0, 0), QColor(Qt::white));
    EXPECT_EQ(at(7, 3), QColor(Qt::white));
    EXPECT_EQ(at(0, 4), QColor(Qt::blue));

    // CreateFromImage makes a 24-bit DIB here, which has no entries to compare with the key, so
    // the call must report failure.
    CDibData deep;
    ASSERT_TRUE(deep.CreateFromImage(rgbPicture({kRed}, 1)));
    QPainter painter(&target);
    EXPECT_FALSE(StretchDibTransparent(painter, QRect(0, 0, 2, 2), QRect(0, 0, 1, 1), deep)) << "no colour table";
}
