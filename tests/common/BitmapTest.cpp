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
    QByteArray block(40, '\0');
    qToLittleEndian<std::uint32_t>(40, block.data());
    qToLittleEndian<std::int32_t>(width, block.data() + 4);
    qToLittleEndian<std::int32_t>(height, block.data() + 8);
    qToLittleEndian<std::uint16_t>(1, block.data() + 12);
    qToLittleEndian<std::uint16_t>(static_cast<std::uint16_t>(bits), block.data() + 14);
    qToLittleEndian<std::uint32_t>(compression, block.data() + 16);
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(table.size()), block.data() + 32);
    for (std::uint32_t mask : masks) {
        char bytes[4];
        qToLittleEndian(mask, bytes);
        block.append(bytes, 4);
    }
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
    ASSERT_TRUE(bottomUp.SetPixelColour(2, 0, RgbColour{250, 240, 250}));
    EXPECT_EQ(bottomUp.GetPixel(2, 0), 1) << "the nearest table colour is white";
}

TEST(DibData, MasksShiftsAndNearestColour)
{
    // 16 bits with five red, six green and five blue bits, red highest.
    CDibData rgb565;
    ASSERT_TRUE(rgb565.Attach(packedDib(1, 1, 16, CDibData::kBitFields, {0xF800, 0x07E0, 0x001F}, {},
                                        QByteArray("\x00\xF8\x00\x00", 4))));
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
    ASSERT_TRUE(indexed.Attach(packedDib(1, 1, 8, CDibData::kRgb, {}, {kBlack, kRed, kRed}, QByteArray(4, '\0'))));
    EXPECT_EQ(indexed.NearestColour(kRed), 1);
    EXPECT_EQ(indexed.NearestColour(RgbColour{200, 10, 10}), 1);
    EXPECT_EQ(CDibData().NearestColour(kRed), -1);
}

TEST(DibData, AttachRefusesWhatIsNotAWholeDib)
{
    const QByteArray good = packedDib(8, 1, 1, CDibData::kRgb, {}, {kBlack, kWhite}, QByteArray(4, '\0'));
    struct Row
    {
        const char* name;
        QByteArray block;
        CDibData::Error error;
    };
    QByteArray coreHeader = good;
    qToLittleEndian<std::uint32_t>(12, coreHeader.data());
    const std::vector<Row> rows = {
        {"empty", QByteArray(), CDibData::InvalidHandle},
        {"shorter than a header", good.left(39), CDibData::InvalidParameter},
        {"other header size", coreHeader, CDibData::InvalidParameter},
        {"rows missing", good.left(good.size() - 1), CDibData::InvalidParameter},
    };
    for (const Row& row : rows) {
        CDibData dib;
        EXPECT_FALSE(dib.Attach(row.block)) << row.name;
        EXPECT_EQ(dib.GetLastError(), row.error) << row.name;
        EXPECT_TRUE(dib.IsEmpty()) << row.name;
    }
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
    const QByteArray packed = packedDib(8, 1, 1, CDibData::kRgb, {}, {kBlack, kWhite}, QByteArray("\x80\0\0\0", 4));
    CDibData dib;
    ASSERT_TRUE(dib.Attach(packed));
    ASSERT_TRUE(dib.SaveBitmapFile(folder.filePath("mono.bmp")));

    const QByteArray file = folder.read("mono.bmp");
    EXPECT_TRUE(file.startsWith("BM"));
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

TEST(BitmapFile, MissingAndForeignFilesAreRefused)
{
    tw::test::TempFolder folder;
    CBitmapFile missing;
    EXPECT_FALSE(missing.Load(folder.filePath("none.bmp")));
    EXPECT_FALSE(missing.IsEmpty()) << "a missing file shows the stand-in picture";
    EXPECT_EQ(missing.GetImage(), CBitmapFile::MissingPicture());

    QImage jpegSource(4, 4, QImage::Format_RGB32);
    jpegSource.fill(Qt::red);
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
        QPainter painter(&target);
        DrawTransparentBitmap(painter, picture, 1, 1, QColor(Qt::magenta));
    }
    EXPECT_EQ(QColor(target.pixel(1, 1)), QColor(Qt::blue)) << "key colour shows what was beneath";
    EXPECT_EQ(target.pixel(2, 2), qRgb(10, 20, 30));

    // A DIB with a colour table leaves the painter's background colour out.
    CDibData indexed;
    ASSERT_TRUE(indexed.Attach(packedDib(8, 1, 1, CDibData::kRgb, {}, {kBlack, kWhite}, QByteArray("\x0F\0\0\0", 4))));
    target.fill(Qt::blue);
    {
        QPainter painter(&target);
        painter.setBackground(Qt::black);
        PaintDibTransparent(painter, indexed, 0, 0);
    }
    EXPECT_EQ(QColor(target.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_EQ(QColor(target.pixel(4, 0)), QColor(Qt::white));
}
