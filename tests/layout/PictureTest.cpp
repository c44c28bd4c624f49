/*
 * Puts CPicture through loading, measuring and drawing: pictures are written into a temporary
 * folder, loaded from there, and then read back through their pixel size, their image or a
 * painter. The good files mostly come from Checkerboard, whose 10-pixel squares let a single pixel
 * tell whether scaling and placing are right. Other tests hand over paths or bytes that must be
 * refused, and two of them also check that a refusal leaves the object without a picture.
 */
#include "layout/Picture.h"

#include "common/DibData.h"
#include "fixtures/TempFolder.h"

#include <QFileInfo>
#include <QImage>
#include <QtEndian>
#include <QPainter>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A one-pixel GIF whose only pixel is colour 0 of its table: white.
const QByteArray kWhiteDotGif = QByteArray::fromHex(
    "474946383961010001008000" "00ffffff000000" "21f90400000000002c000000000100010000020244" "01003b");

QImage Checkerboard(int width, int height)
{
    // Squares whose column and row numbers add up to an even number are blue, the others red:
    // pixel (12, 3) gives 1 + 0 = 1, so it is red.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x / 10 + y / 10) % 2 ? qRgb(200, 30, 30) : qRgb(30, 30, 200));
    return image;
}

class PictureTest : public ::testing::Test
{
protected:
    QString Save(const QString& name, const char* format)
    {
        const QString path = folder.filePath(name);
        // A failed save is reported here but does not end the test; the path is returned either
        // way.
        EXPECT_TRUE(Checkerboard(40, 20).save(path, format));
        return path;
    }

    tw::test::TempFolder folder;
};

TEST_F(PictureTest, LoadsEachBackgroundFormatAtItsPixelSize)
{
    CPicture picture;
    for (const auto& [name, format] : {std::pair{"map.bmp", "BMP"}, std::pair{"map.jpg", "JPEG"}}) {
        ASSERT_TRUE(picture.LoadFromFile(Save(name, format))) << name;
        EXPECT_EQ(picture.GetSizeInPixels(), QSize(40, 20)) << name;
    }
    folder.write("dot.gif", kWhiteDotGif);
    ASSERT_TRUE(picture.LoadFromFile(folder.filePath("dot.gif")));
    EXPECT_EQ(picture.GetSizeInPixels(), QSize(1, 1));
    EXPECT_EQ(picture.GetImage().pixel(0, 0), qRgb(255, 255, 255));
}

TEST_F(PictureTest, SizeIgnoresTheResolutionTheFileStates)
{
    QImage image = Checkerboard(40, 20);
    // 300 dots per inch as whole dots per metre: 3000000 / 254 = 11811. Scaled to 96 dots per inch
    // the picture would measure about 13 x 6, so a result of 40 x 20 shows that the stated
    // resolution plays no part.
    image.setDotsPerMeterX(300 * 10000 / 254);
    image.setDotsPerMeterY(300 * 10000 / 254);
    const QString path = folder.filePath("dense.bmp");
    ASSERT_TRUE(image.save(path, "BMP"));
    CPicture picture;
    ASSERT_TRUE(picture.LoadFromFile(path));
    EXPECT_EQ(picture.GetSizeInPixels(), QSize(40, 20));
}

TEST_F(PictureTest, FailuresHoldNothingAndDropTheEarlierPicture)
{
    folder.write("empty.bmp", {});
    folder.write("text.bmp", "not a picture at all");
    CPicture picture;
    for (const QString& path : {folder.filePath("missing.bmp"), folder.filePath("empty.bmp"),
                                folder.filePath("text.bmp"), folder.path()}) {
        // A good picture is loaded again in each round; otherwise the checks after the first
        // failure would pass on an object that was empty already.
        ASSERT_TRUE(picture.LoadFromFile(Save("good.bmp", "BMP")));
        EXPECT_FALSE(picture.LoadFromFile(path)) << path.toStdString();
        EXPECT_FALSE(picture.IsLoaded());
        EXPECT_EQ(picture.GetSizeInPixels(), QSize(0, 0));
    }
}

TEST_F(PictureTest, AFifoIsRefusedWithoutBeingOpened)
{
    const QString path = folder.filePath("pipe.bmp");
    ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    CPicture picture;
    // Opening a FIFO for reading would wait for a writer for ever.
    EXPECT_FALSE(picture.LoadFromFile(path));
}

TEST_F(PictureTest, RendersStretchedIntoTheRectangle)
{
    CPicture picture;
    ASSERT_TRUE(picture.LoadFromFile(Save("map.bmp", "BMP")));
    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    QPainter painter(&target);
    EXPECT_TRUE(picture.RenderIfLoaded(painter, 10, 10, 80, 40));
    // A paint device takes one painter at a time, so this one ends before another is set on the
    // same image.
    painter.end();
    // Twice the size: the first 10 x 10 check covers 20 x 20 pixels.
    EXPECT_EQ(target.pixel(15, 15), qRgb(30, 30, 200));
    // (35 - 10) / 2 = 12 falls into the second check of the source, which is red.
    EXPECT_EQ(target.pixel(35, 15), qRgb(200, 30, 30));
    // The rectangle ends at x 89 and y 49, so this pixel keeps the white fill.
    EXPECT_EQ(target.pixel(95, 95), qRgb(255, 255, 255));
    CPicture none;
    QPainter again(&target);
    EXPECT_FALSE(none.RenderIfLoaded(again, 0, 0, 10, 10));
}

TEST_F(PictureTest, DamagedBitmapsAreRefusedNotShownWithStrayPixels)
{
    // A run-length coded bitmap of 30 x 4 pixels in runs of four colours.
    QImage indexed(30, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(200, 30, 30), qRgb(30, 30, 200), qRgb(30, 200, 30), qRgb(250, 250, 250)});
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x)
            indexed.setPixel(x, y, static_cast<uint>((x / 5 + y) % 4));
    CDibData writer;
    ASSERT_TRUE(writer.SaveBitmapFile(folder.filePath("coded.bmp"), &indexed, true));
    const QByteArray coded = folder.read("coded.bmp");
    // Save returns a full path while the folder reads by name, hence the step through QFileInfo.
    const QByteArray plain = folder.read(QFileInfo(Save("plain.bmp", "BMP")).fileName());

    CPicture picture;
    ASSERT_TRUE(picture.LoadFromFile(folder.filePath("coded.bmp")));
    // QImage compares formats as well as pixels, so the loaded picture has to be in RGB32 for this
    // to hold.
    EXPECT_EQ(picture.GetImage(), indexed.convertToFormat(QImage::Format_RGB32));

    // A bitmap file keeps the offset of its pixels as a little-endian number at byte 10. The byte
    // found at that offset is the length of the first run, and 31 is one more than the 30 pixels
    // of a line.
    QByteArray overrun = coded;
    // The first pair of the pixels becomes a run longer than a line.
    overrun[qFromLittleEndian<quint32>(coded.constData() + 10)] = char(31);
    // The headers stay whole in all three cases, so the damage shows only once the pixel data is
    // measured or decoded.
    for (const auto& [name, bytes] : {std::pair{"plain, cut short", plain.left(plain.size() - 7)},
                                      std::pair{"coded, cut short", coded.left(coded.size() - 5)},
                                      std::pair{"coded, run past the line's end", overrun}}) {
        folder.write("damaged.bmp", bytes);
        EXPECT_FALSE(picture.LoadFromFile(folder.filePath("damaged.bmp"))) << name;
        EXPECT_FALSE(picture.IsLoaded()) << name;
    }
}

}
