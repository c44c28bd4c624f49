#include "layout/LayoutRenderer.h"

#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/ModelTestSupport.h"
#include "document/PipeNetwork.h"
#include "layout/Picture.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

QRgb Rgb(const RgbColour& colour)
{
    return qRgb(colour.red, colour.green, colour.blue);
}

// A level pipe from join 0 at (100, 100) to join 1 at (300, 100), a logger
// "7" at (100, 250) with a pipe down to it from join 0, and room around.
class LayoutRendererTest : public ::testing::Test
{
protected:
    LayoutRendererTest()
    {
        network.joins[0] = CLayoutPoint{100, 100};
        network.joins[1] = CLayoutPoint{300, 100};
        network.AddPipe(Pipe(PipeEnd(qint16(0)), PipeEnd(qint16(1)), 200));
        CLoggerData* logger = nullptr;
        loggers.GetOrAddLogger("7", logger);
        logger->onLayout = 1;
        logger->x = 100;
        logger->y = 250;
        network.AddPipe(Pipe(PipeEnd(qint16(0)), PipeEnd(QByteArray("7")), 150));
    }

    static PipeRecord Pipe(const PipeEnd& a, const PipeEnd& b, float length)
    {
        PipeRecord pipe;
        pipe.endA = a;
        pipe.endB = b;
        pipe.length = length;
        return pipe;
    }

    // A shown, unmarked result of `confidence` on pipe 0 at `offset`.
    LeakResult Leak(float confidence, float offset = 100)
    {
        LeakResult result;
        result.confidence = confidence;
        result.pipe = network.pipes[0];
        result.offset = offset;
        result.pathLength = 200;
        result.distanceFromA = offset;
        result.shown = 1;
        result.pair.loggerA = "7";
        result.pair.loggerB = "9";
        return result;
    }

    QImage Screen(CLayoutRenderer& renderer, QSize size = {400, 320})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        bounds = renderer.PaintScreen(painter, QRect(QPoint(0, 0), size));
        return image;
    }

    QImage Paper(CLayoutRenderer& renderer, QSize size = {400, 320})
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        bounds = renderer.DrawPaper(painter);
        return image;
    }

    tw::test::ScopedModelSettings settings;
    CPipeNetwork network;
    CLoggerMap loggers;
    LayoutStyle style;
    QRect bounds;
};

TEST_F(LayoutRendererTest, PipesAreTubesOfTheirMaterialShadesWithDefaultStubs)
{
    CLayoutRenderer renderer(network, loggers, style);
    const QImage image = Screen(renderer);
    const auto shades = ComputeColourShades(-1);
    // The 1-wide core in the lightest shade, the 9-wide rim in the darkest.
    EXPECT_EQ(image.pixel(200, 100), Rgb(shades[4]));
    EXPECT_EQ(image.pixel(200, 104), Rgb(shades[0]));
    EXPECT_NE(image.pixel(200, 106), Rgb(shades[0]));
    // The join's innermost dot is shade 4.
    EXPECT_EQ(image.pixel(300, 100), Rgb(shades[4]));

    // End stubs in shades 1 to 3 of their own colour over the first and
    // last 5 units (joins and loggers cover them in a full drawing).
    const auto stubs = ComputeColourShades(3);
    QImage pipe(300, 200, QImage::Format_RGB32);
    pipe.fill(Qt::white);
    QPainter painter(&pipe);
    CLayoutRenderer::DrawPipe(painter, {100, 100}, {200, 100}, true, shades, stubs);
    painter.end();
    EXPECT_EQ(pipe.pixel(103, 100), Rgb(stubs[3]));
    EXPECT_EQ(pipe.pixel(197, 100), Rgb(stubs[3]));
    EXPECT_EQ(pipe.pixel(103, 102), Rgb(stubs[2]));
    EXPECT_EQ(pipe.pixel(150, 100), Rgb(shades[4]));
}

TEST_F(LayoutRendererTest, ADisabledPipeIsADottedBlackLine)
{
    network.pipes[0].enabled = 0;
    CLayoutRenderer renderer(network, loggers, style);
    const QImage image = Screen(renderer);
    int black = 0;
    int other = 0;
    for (int x = 150; x < 250; ++x)
        (image.pixel(x, 100) == qRgb(0, 0, 0) ? black : other) += 1;
    EXPECT_GT(black, 30);
    EXPECT_GT(other, 30);
    EXPECT_NE(image.pixel(200, 104), Rgb(ComputeColourShades(-1)[0]));
}

TEST_F(LayoutRendererTest, APipeWithAMissingEndIsSkippedAndTheOthersDrawn)
{
    network.pipes.prepend(Pipe(PipeEnd(QByteArray("gone")), PipeEnd(qint16(1)), 100));
    CLayoutRenderer renderer(network, loggers, style);
    const QImage image = Screen(renderer);
    EXPECT_EQ(image.pixel(200, 100), Rgb(ComputeColourShades(-1)[4]));
    EXPECT_EQ(image.pixel(100, 180), Rgb(ComputeColourShades(-1)[4]));
}

TEST_F(LayoutRendererTest, ScreenGradientIsBlueAtTheEdgesAndWhiteInTheMiddle)
{
    network.pipes.clear();
    network.joins.RemoveAll();
    CLayoutRenderer renderer(network, loggers, style);
    const QImage screen = Screen(renderer, {100, 200});
    EXPECT_EQ(screen.pixel(50, 0), qRgb(222, 239, 255));
    // Row 99 of the lower band: 255 - 99 * 33 / 101 = 223, 255 - 99 * 16 / 101 = 240.
    EXPECT_EQ(screen.pixel(50, 199), qRgb(223, 240, 255));
    // Row 99 of the upper band: 222 + 99 * 33 / 101 = 254.
    EXPECT_EQ(screen.pixel(50, 99), qRgb(254, 254, 255));
    EXPECT_EQ(screen.pixel(50, 100), qRgb(255, 255, 255));
    const QImage paper = Paper(renderer, {100, 200});
    EXPECT_EQ(paper.pixel(50, 0), qRgb(255, 255, 255));
}

TEST_F(LayoutRendererTest, LoggersShowTheirRecordingSymbolCentredOnTheirPoint)
{
    CLayoutRenderer renderer(network, loggers, style);
    renderer.SetRecordingItemCount(2);
    const QImage image = Screen(renderer);
    const QImage& none = CLayoutRenderer::SymbolImage(CLayoutRenderer::LoggerSymbol::NoRecordings);
    // The symbol's own pixel (11, 10), on its body, lies at the logger's
    // point + (0, -4).
    EXPECT_EQ(image.pixel(100, 246), none.pixel(11, 10));
    QList<qint16> path{1};
    renderer.SetPathFilter(&path);
    const QImage filtered = Screen(renderer);
    const QImage& plain = CLayoutRenderer::SymbolImage(CLayoutRenderer::LoggerSymbol::Plain);
    EXPECT_EQ(filtered.pixel(100, 246), plain.pixel(11, 10));
    EXPECT_NE(plain.pixel(11, 10), none.pixel(11, 10));
}

TEST_F(LayoutRendererTest, LeakMarksStandAcrossThePipeInTheirCategoryColours)
{
    network.leakResults.append(Leak(80));
    CLayoutRenderer renderer(network, loggers, style);
    const QImage image = Paper(renderer);
    // Bearing pi/2 taken as a screen angle points down: inner wedge to
    // radius 14 (trunc(12.8 + .5) + 1) filled red, outer band pink to 17.
    // (The wedge pointing up lies under the pipe's label.)
    EXPECT_EQ(image.pixel(200, 110), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(200, 115), qRgb(255, 204, 204));
    EXPECT_EQ(image.pixel(200, 119), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(207, 110), qRgb(255, 255, 255));
}

// A pipe's length label covers no leak mark: it slides along its pipe, the
// least way that clears the marks, and stays beside the pipe between its
// ends; with no mark in its way it keeps its place, 20 units off the middle.
TEST_F(LayoutRendererTest, LengthLabelsSlideAlongTheirPipeClearOfLeakMarks)
{
    const struct {
        const char* name;
        int pipe;
        float offset;
        int marked;
    } rows[] = {
        {"level pipe, leak at the middle", 0, 100, 0},
        {"level pipe, marked leak at the middle", 0, 100, 1},
        {"level pipe, leak a little off the middle", 0, 112, 0},
        {"upright pipe, leak at the middle", 1, 75, 0},
        {"upright pipe, marked leak off the middle", 1, 68, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LeakResult leak = Leak(90, row.offset);
        leak.pipe = network.pipes[row.pipe];
        leak.pathLength = leak.pipe.length;
        leak.marked = row.marked;
        network.leakResults = {leak};
        CLayoutRenderer renderer(network, loggers, style);
        Screen(renderer);
        const QList<QPolygon> marks = renderer.LeakMarkOutlines();
        ASSERT_EQ(marks.size(), 4);
        const QList<QPolygon>& labels = renderer.GetLengthLabelBoxes();
        ASSERT_EQ(labels.size(), 2);
        for (const QPolygon& label : labels) {
            for (const QPolygon& mark : marks)
                EXPECT_FALSE(label.intersects(mark)) << label.boundingRect().x() << "," << label.boundingRect().y();
        }
        const QPoint centre = labels[row.pipe].boundingRect().center();
        if (row.pipe == 0) {
            EXPECT_GT(centre.x(), 100);
            EXPECT_LT(centre.x(), 300);
            EXPECT_LT(centre.y(), 100);
        } else {
            EXPECT_GT(centre.y(), 100);
            EXPECT_LT(centre.y(), 250);
        }
    }

    network.leakResults.clear();
    CLayoutRenderer renderer(network, loggers, style);
    Screen(renderer);
    const QRect level = renderer.GetLengthLabelBoxes().at(0).boundingRect();
    EXPECT_EQ(level.top(), 80);
    EXPECT_LE(std::abs(level.center().x() - 200), 1);
}

// A pipe whose two ends are drawn at one point has no way to slide its
// label along: the label keeps its place 20 units above the point, as a
// level pipe's does, under a leak mark too, and the measured bounds stay
// those of the rest of the layout, which holds that place.
TEST_F(LayoutRendererTest, APipeDrawnAtOnePointKeepsItsLengthLabelInPlace)
{
    const QRect withoutIt = CLayoutRenderer(network, loggers, style).MeasureBounds(true);
    network.joins[2] = CLayoutPoint{200, 200};
    network.joins[3] = CLayoutPoint{200, 200};
    network.AddPipe(Pipe(PipeEnd(qint16(2)), PipeEnd(qint16(3)), 30));
    for (const bool underAMark : {false, true}) {
        SCOPED_TRACE(underAMark ? "under a leak mark" : "alone");
        network.leakResults.clear();
        if (underAMark) {
            LeakResult leak = Leak(90, 15);
            leak.pipe = network.pipes[2];
            leak.pathLength = 30;
            network.leakResults = {leak};
        }
        CLayoutRenderer renderer(network, loggers, style);
        EXPECT_EQ(renderer.MeasureBounds(true), withoutIt);
        Screen(renderer);
        ASSERT_EQ(renderer.GetLengthLabelBoxes().size(), 3);
        const QRect label = renderer.GetLengthLabelBoxes().at(2).boundingRect();
        EXPECT_EQ(label.top(), 180);
        EXPECT_LE(std::abs(label.center().x() - 200), 1);
    }
}

TEST_F(LayoutRendererTest, LeakCategoriesAndRanges)
{
    const struct {
        const char* name;
        float confidence;
        float offset;
        int shown;
        int weak;
        int rangeEnable;
        QRgb inner;
        QRgb band;
    } rows[] = {
        {"normal", 80, 100, 1, 0, 1, qRgb(255, 0, 0), qRgb(255, 204, 204)},
        {"rangeEnableTwoSwapsOutlineAndBand", 80, 100, 1, 0, 2, qRgb(255, 0, 0), qRgb(255, 0, 0)},
        {"minority", 80, 100, 1, 1, 1, qRgb(255, 204, 204), qRgb(255, 255, 255)},
        // 5 % of 200 is 10: a leak 8 from logger A is out of brackets.
        {"outOfBrackets", 80, 8, 1, 0, 1, qRgb(255, 176, 100), qRgb(255, 226, 198)},
        {"notShownIsAnOutline", 80, 100, 0, 0, 1, qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {"confidenceAtRangeToIsNotDrawn", 100, 100, 1, 0, 1, qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {"belowRangeFromIsNotDrawn", 67.9f, 100, 1, 0, 1, qRgb(255, 255, 255), qRgb(255, 255, 255)},
        {"rangeDisabledDrawsNothing", 80, 100, 1, 0, 0, qRgb(255, 255, 255), qRgb(255, 255, 255)},
    };
    for (const auto& row : rows) {
        network.leakResults = {Leak(row.confidence, row.offset)};
        network.leakResults[0].shown = row.shown;
        network.leakResults[0].weak = row.weak;
        style.rangeEnable = row.rangeEnable;
        CLayoutRenderer renderer(network, loggers, style);
        const QImage image = Paper(renderer);
        const int x = 100 + int(200 * row.offset / 200);
        // Well inside the wedge and the band, below the pipe's 9-wide rim.
        EXPECT_EQ(image.pixel(x, 110), row.inner) << row.name;
        EXPECT_EQ(image.pixel(x, 115), row.band) << row.name;
    }
}

TEST_F(LayoutRendererTest, LeakOnAPipeOfNoLengthStandsAtItsFirstEnd)
{
    LeakResult leak = Leak(80, 5);
    leak.pipe.length = 0;
    network.leakResults = {leak};
    CLayoutRenderer renderer(network, loggers, style);
    QPoint point;
    QPoint a;
    QPoint b;
    ASSERT_TRUE(renderer.GetLeakPoint(leak, point, a, b));
    EXPECT_EQ(point, QPoint(100, 100));
}

TEST_F(LayoutRendererTest, MarkedLeakIsFoundAndRingedWithItsLoggers)
{
    network.leakResults = {Leak(80, 50), Leak(90, 150)};
    CLayoutRenderer renderer(network, loggers, style);
    QPoint point;
    EXPECT_FALSE(renderer.FindMarkedLeak(point));
    network.leakResults[0].marked = 1;
    ASSERT_TRUE(renderer.FindMarkedLeak(point));
    EXPECT_EQ(point, QPoint(150, 100));
    const QImage image = Screen(renderer);
    // A blue ring of radius 30 about logger "7" at (100, 250).
    EXPECT_EQ(image.pixel(130, 250), qRgb(0, 0, 255));
}

TEST_F(LayoutRendererTest, PathFilterDrawsOnlyThePathWithItsEndsAndLeaks)
{
    network.leakResults = {Leak(80)};
    QList<qint16> path{1};
    CLayoutRenderer renderer(network, loggers, style);
    renderer.SetPathFilter(&path);
    const QImage image = Paper(renderer);
    EXPECT_EQ(image.pixel(200, 100), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(200, 110), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(100, 180), Rgb(ComputeColourShades(-1)[4]));
    // Join 1 is on no path pipe; join 0 is.
    EXPECT_EQ(image.pixel(300, 100), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(100, 100), Rgb(ComputeColourShades(-1)[4]));
}

TEST_F(LayoutRendererTest, BoundsCoverTheDrawingWithATenthMoreToTheLeftAndTop)
{
    CLayoutRenderer renderer(network, loggers, style);
    const QRect measured = renderer.MeasureBounds(true);
    Paper(renderer);
    EXPECT_LE(measured.left(), 100 - 5);
    EXPECT_GE(measured.right(), 300 + 5);
    EXPECT_GE(measured.bottom(), 250 + CLayoutRenderer::kSymbolHeight / 2);
    EXPECT_GE(bounds.right(), 300);
    // The margin is a tenth of the width, taken off the left only.
    const int width = measured.right() - 100 + 5;
    EXPECT_LE(measured.left(), 95 - width / 10 + 10);
}

TEST_F(LayoutRendererTest, CommentsGetTheirBoxAndHitRegion)
{
    TextComment upright;
    upright.x = 50;
    upright.y = 150;
    upright.text = "Valve\r\nchamber";
    TextComment turned;
    turned.x = 250;
    turned.y = 250;
    turned.text = "Hydrant\r\nhere";
    turned.orientation = 90;
    network.textComments = {upright, turned};
    CLayoutRenderer renderer(network, loggers, style);
    const QImage image = Screen(renderer);
    const TextComment& box = network.textComments[0];
    ASSERT_TRUE(box.hitRegion);
    EXPECT_EQ(box.boxCorners[0], QPoint(45, 145));
    // Two lines: the box is taller than one line of 14-unit text.
    EXPECT_GT(box.boxCorners[2].y() - box.boxCorners[0].y(), 2 * 14);
    EXPECT_EQ(image.pixel(47, 147), qRgb(230, 255, 230));
    const TextComment& rotated = network.textComments[1];
    ASSERT_TRUE(rotated.hitRegion);
    // Turned a quarter left: the text runs up from (250, 250), its box 5 back.
    EXPECT_EQ(rotated.boxCorners[0], QPoint(245, 255));
    EXPECT_LT(rotated.boxCorners[1].y(), 250 - 40);
}

TEST_F(LayoutRendererTest, BackgroundPictureIsDrawnAtItsScaledSize)
{
    QImage map(40, 20, QImage::Format_RGB32);
    map.fill(qRgb(10, 120, 10));
    CPicture picture;
    ASSERT_TRUE(picture.SetImage(map));
    network.pipes.clear();
    network.joins.RemoveAll();
    loggers.RemoveLogger("7");
    CLayoutRenderer renderer(network, loggers, style);
    renderer.SetBackground(&picture, {60, 30});
    const QImage image = Paper(renderer);
    EXPECT_EQ(image.pixel(59, 29), qRgb(10, 120, 10));
    EXPECT_EQ(image.pixel(61, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(10, 31), qRgb(255, 255, 255));
}

}
