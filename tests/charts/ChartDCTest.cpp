/*
 * Checks palette lookup, rectangle overlap and hatch patterns directly, then drives CChartDC
 * against two kinds of canvas. CRecordingCanvas keeps the calls it receives together with the
 * state in force, so those tests read back the call list, the state stored with a call and the
 * state left behind. CPainterCanvas paints for real into a QImage or a QPdfWriter, so those tests
 * look at pixels or at the written file. Given a rectangle, CChartDC draws into an offscreen pass
 * that reaches the target when the object is destroyed, which is why such drawing sits in an inner
 * block and the result is examined after it.
 */
#include "charts/ChartDC.h"
#include "charts/ChartPalette.h"
#include "charts/PainterCanvas.h"
#include "charts/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPdfWriter>

#include "fixtures/TempFolder.h"

using Kind = CRecordingCanvas::Kind;
using Change = CChartCanvas::Change;

namespace {

// Tests take this count before and after a setter: an unchanged number means the setter sent no
// such change to the canvas.
int CountChanges(const CRecordingCanvas& canvas, Change change)
{
    int count = 0;
    for (const auto& call : canvas.CallsOf(Kind::StateChange))
        if (call.change == change)
            ++count;
    return count;
}

}

TEST(ChartPalette, SixteenColoursAndLightGreyOutside)
{
    struct Row { int index; QRgb colour; };
    // 16, -1 and 255 lie outside 0 to 15 and must give 224 grey, which differs from the 192 grey
    // of entry 7.
    const Row rows[] = {
        {0, qRgb(0, 0, 0)},     {1, qRgb(0, 0, 128)},     {3, qRgb(0, 128, 128)},   {7, qRgb(192, 192, 192)},
        {8, qRgb(128, 128, 128)}, {12, qRgb(255, 0, 0)},  {14, qRgb(255, 255, 0)},  {15, qRgb(255, 255, 255)},
        {16, qRgb(224, 224, 224)}, {-1, qRgb(224, 224, 224)}, {255, qRgb(224, 224, 224)},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(PaletteIndexToRgb(row.index), row.colour) << row.index;
        EXPECT_EQ(PaletteIndexToColor(row.index), QColor(row.colour)) << row.index;
    }
}

TEST(ChartPalette, LighteningMovesChannelsTowardsWhite)
{
    EXPECT_EQ(LightenColor(qRgb(0, 0, 0), 2), qRgb(127, 127, 127));
    // The expected values follow c + (255 - c) / n in whole numbers: 128 becomes 128 + 127 / 2 =
    // 191, then 191 + 64 / 2 = 223, while 255 has no gap left to close.
    EXPECT_EQ(LightenColor(LightenColor(qRgb(0, 128, 255), 2), 2), qRgb(191, 223, 255));
    EXPECT_EQ(LightenPaletteColor(1, 3), qRgb(85, 85, 170));
    // A divisor of 1 closes the whole gap and gives white; 0 cannot divide and leaves the colour
    // unchanged.
    EXPECT_EQ(LightenColor(qRgb(10, 20, 30), 1), qRgb(255, 255, 255));
    EXPECT_EQ(LightenColor(qRgb(10, 20, 30), 0), qRgb(10, 20, 30));
}

TEST(ChartPalette, IntersectRectsCountsTouchingEdgesAsOverlap)
{
    ChartRect out;
    EXPECT_TRUE(IntersectRects({0, 0, 10, 10}, {5, 2, 20, 8}, out));
    EXPECT_EQ(out, (ChartRect{5, 2, 10, 8}));
    // Sharing just the edge x = 10 still counts, with a result of zero width; a gap of one pixel,
    // as in the last case, does not.
    EXPECT_TRUE(IntersectRects({0, 0, 10, 10}, {10, 0, 20, 10}, out));
    EXPECT_EQ(out.Width(), 0);
    EXPECT_FALSE(IntersectRects({0, 0, 10, 10}, {11, 0, 20, 10}, out));
}

TEST(ChartDC, HatchTablesListTheBottomRowFirst)
{
    // Checkerboard: row 1 (the bottom row) is .X.X.X.X
    EXPECT_FALSE(CChartDC::HatchBit(1, 0, 7));
    // The last argument counts rows from the top while the tables count from the bottom, so
    // argument 7 reads table row 1 and argument 0 reads table row 8.
    EXPECT_TRUE(CChartDC::HatchBit(1, 1, 7));
    EXPECT_TRUE(CChartDC::HatchBit(1, 0, 6));
    // Sparse dots: row 8 (the top) is X...X..., row 4 is ..X...X.
    EXPECT_TRUE(CChartDC::HatchBit(2, 0, 0));
    EXPECT_TRUE(CChartDC::HatchBit(2, 4, 0));
    EXPECT_FALSE(CChartDC::HatchBit(2, 1, 0));
    EXPECT_TRUE(CChartDC::HatchBit(2, 2, 4));
    // Horizontal lines every fourth row, starting at the bottom.
    for (int row = 0; row < 8; ++row)
        EXPECT_EQ(CChartDC::HatchBit(9, 3, row), row == 7 || row == 3) << row;
    // Vertical lines every second column.
    for (int column = 0; column < 8; ++column)
        EXPECT_EQ(CChartDC::HatchBit(6, column, 2), column % 2 == 0) << column;
    EXPECT_FALSE(CChartDC::HatchBit(12, 0, 0));

    // Set bits take the first colour and clear bits the second. In this grid the bottom row and
    // column 0 are red, and (1, 5) lies on neither line.
    const QImage grid = CChartDC::HatchImage(11, qRgb(255, 0, 0), qRgb(0, 0, 255));
    ASSERT_EQ(grid.size(), QSize(8, 8));
    EXPECT_EQ(grid.pixel(3, 7), qRgb(255, 0, 0));
    EXPECT_EQ(grid.pixel(0, 5), qRgb(255, 0, 0));
    EXPECT_EQ(grid.pixel(1, 5), qRgb(0, 0, 255));
    EXPECT_TRUE(CChartDC::HatchImage(0, 0, 0).isNull());
}

TEST(ChartDC, PenColourRecoloursOnlyAHatchBrush)
{
    CRecordingCanvas canvas(QSize(100, 100));
    CChartDC dc(canvas);
    dc.SetBrushColorIndex(14);
    // Counted after the solid brush is in place, so that the pen change below is measured by
    // itself. That change also sets the text colour.
    const int solidBrushes = CountChanges(canvas, Change::Brush);
    dc.SetPenColorIndex(12, 1);
    EXPECT_EQ(CountChanges(canvas, Change::Brush), solidBrushes);
    EXPECT_EQ(canvas.GetState().textColour, qRgb(255, 0, 0));

    dc.SetBrushStyle(3);
    // The new hatch takes the pen colour chosen earlier, red. Changing the pen to index 9 must
    // then resend the brush once, with a blue hatch over the same yellow ground and in the same
    // style.
    const int hatchBrushes = CountChanges(canvas, Change::Brush);
    EXPECT_EQ(canvas.GetBrush().hatchColour, qRgb(255, 0, 0));
    dc.SetPenColorIndex(9, 1);
    EXPECT_EQ(CountChanges(canvas, Change::Brush), hatchBrushes + 1);
    EXPECT_EQ(canvas.GetBrush().hatchColour, qRgb(0, 0, 255));
    EXPECT_EQ(canvas.GetBrush().colour, qRgb(255, 255, 0));
    EXPECT_EQ(canvas.GetBrush().style, 3);

    // Choosing the style already in force sends nothing to the canvas.
    dc.SetBrushStyle(3);
    EXPECT_EQ(CountChanges(canvas, Change::Brush), hatchBrushes + 1);
}

TEST(ChartDC, DrawRectBordersAndWidePens)
{
    CRecordingCanvas canvas(QSize(100, 100));
    CChartDC dc(canvas);
    dc.SetPenColorIndex(0, 1);
    // The corners given are inclusive, whereas the recorded rectangle ends one past them, hence 31
    // and 41. Border width 0 with filling gives a plain fill without an outline call.
    dc.DrawRect(10, 20, 30, 40, 0, true);
    ASSERT_EQ(canvas.CallsOf(Kind::FillRect).size(), 1u);
    EXPECT_EQ(canvas.CallsOf(Kind::FillRect)[0].rect, (ChartRect{10, 20, 31, 41}));
    EXPECT_TRUE(canvas.CallsOf(Kind::Rectangle).empty());

    dc.DrawRect(10, 20, 30, 40, 2, false);
    const auto rectangles = canvas.CallsOf(Kind::Rectangle);
    ASSERT_EQ(rectangles.size(), 1u);
    EXPECT_EQ(rectangles[0].rect, (ChartRect{10, 20, 31, 41}));
    // Width 2 holds for this one call: the recorded state has it, while the canvas is back at the
    // selected width of 1 afterwards. DrawLine below borrows width 3 in the same way.
    EXPECT_EQ(rectangles[0].state.pen.width, 2);
    EXPECT_EQ(canvas.GetPen().width, 1);

    dc.DrawLine(0, 0, 5, 5, 3);
    EXPECT_EQ(canvas.CallsOf(Kind::Line).back().state.pen.width, 3);
    EXPECT_EQ(canvas.GetPen().width, 1);
}

TEST(ChartDC, PolygonsDrawWithTheirOwnPenAndLeaveTheCanvasAsItWas)
{
    CRecordingCanvas canvas(QSize(100, 100));
    canvas.SetPen(ChartPen{qRgb(1, 2, 3), 1, PenSolid});
    const QPoint points[3] = {{0, 0}, {10, 0}, {10, 10}};

    // Unfilled, the first colour index (12, red) is the outline colour.
    CChartDC::DrawPolygonIndex(canvas, 3, points, PenDot, 12, 0, false, 2, true);
    auto polylines = canvas.CallsOf(Kind::Polyline);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0].state.pen, (ChartPen{qRgb(255, 0, 0), 2, PenDot}));
    EXPECT_TRUE(canvas.CallsOf(Kind::Polygon).empty());

    // Clear drops the recorded calls but keeps the canvas state, so the pen set at the top can
    // still be checked for restoration below.
    canvas.Clear();
    // Filled, the roles change: the first index (2, green) becomes the brush and the second (0,
    // black) the outline.
    CChartDC::DrawPolygonIndex(canvas, 3, points, PenSolid, 2, 0, true, 1, true);
    ASSERT_EQ(canvas.CallsOf(Kind::Polygon).size(), 1u);
    EXPECT_EQ(canvas.CallsOf(Kind::Polygon)[0].state.brush.colour, qRgb(0, 128, 0));
    polylines = canvas.CallsOf(Kind::Polyline);
    ASSERT_EQ(polylines.size(), 1u);
    EXPECT_EQ(polylines[0].state.pen.colour, qRgb(0, 0, 0));
    EXPECT_EQ(canvas.GetPen().colour, qRgb(1, 2, 3));

    canvas.Clear();
    CChartDC::DrawPolygonRgb(canvas, 3, points, PenDash, qRgb(9, 9, 9), qRgb(200, 0, 0), false, 1, false);
    ASSERT_EQ(canvas.CallsOf(Kind::Polyline).size(), 1u);
    // For an unfilled dashed outline the second colour is the background colour during the call,
    // and it too is put back afterwards.
    EXPECT_EQ(canvas.CallsOf(Kind::Polyline)[0].state.backgroundColour, qRgb(200, 0, 0));
    EXPECT_EQ(canvas.GetBackgroundColour(), qRgb(255, 255, 255));
}

TEST(ChartDC, OffscreenPassReachesTheTargetWhenReleased)
{
    CRecordingCanvas canvas(QSize(100, 100));
    canvas.SetPen(ChartPen{qRgb(7, 7, 7), 1, PenSolid});
    {
        CChartDC dc(canvas, ChartRect{0, 0, 50, 40});
        EXPECT_TRUE(dc.IsExternalDC());
        EXPECT_EQ(canvas.CallsOf(Kind::BeginOffscreen).size(), 1u);
        dc.SetPenColorIndex(4, 1);
        // Nothing is delivered while the object lives; the closing brace ends the pass and
        // restores the caller's pen.
        EXPECT_TRUE(canvas.CallsOf(Kind::EndOffscreen).empty());
    }
    EXPECT_EQ(canvas.CallsOf(Kind::EndOffscreen).size(), 1u);
    EXPECT_EQ(canvas.GetPen().colour, qRgb(7, 7, 7));

    CChartDC own(std::make_unique<CRecordingCanvas>(QSize(10, 10)));
    EXPECT_FALSE(own.IsExternalDC());
}

TEST(ChartDC, TextIsMeasuredInTheSelectedFont)
{
    CRecordingCanvas fixed(QSize(100, 100), QSize(8, 16));
    CChartDC dc(fixed);
    // In fixed cells of 8 by 16, four characters take 4 * 8 = 32 pixels.
    EXPECT_EQ(dc.GetTextRect("12.5"), (ChartRect{0, 0, 32, 16}));

    CRecordingCanvas measured(QSize(100, 100));
    CChartDC real(measured);
    QFont font("Liberation Sans");
    font.setPixelSize(14);
    real.SelectFont(ChartFont{font, 0});
    const ChartRect one = real.GetTextRect("8");
    const ChartRect four = real.GetTextRect("8888");
    // Real font metrics depend on the fonts installed, so these bounds are deliberately wide.
    EXPECT_GT(one.Width(), 3);
    EXPECT_LT(one.Width(), 14);
    // Advances are fractional, so four digits may round a pixel or two short.
    EXPECT_NEAR(four.Width(), 4 * one.Width(), 2);
    EXPECT_GE(one.Height(), 14);
    EXPECT_LT(one.Height(), 24);
}

TEST(PainterCanvas, DrawsIntoAnImageThroughAnOffscreenPass)
{
    QImage image(40, 30, QImage::Format_RGB32);
    // An unusual background colour marks the pixels that drawing must leave alone.
    image.fill(qRgb(1, 2, 3));
    {
        CPainterCanvas canvas(image);
        CChartDC dc(canvas, ChartRect{0, 0, 40, 30});
        dc.SetBrushColorIndex(12);
        dc.DrawRect(5, 5, 14, 14, 0, true);
        dc.SetPenColorIndex(9, 1);
        dc.SetBrushColorIndex(15);
        dc.DrawRect(20, 5, 29, 14, 1, true);
        // The hatch uses the current pen and brush, so its lines are blue on white.
        dc.SetBrushStyle(8);
        dc.DrawRect(5, 20, 12, 27, 0, true);
    }
    // The filled square covers both corners it was given, and nothing more.
    EXPECT_EQ(image.pixel(5, 5), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(14, 14), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(15, 15), qRgb(1, 2, 3));
    EXPECT_EQ(image.pixel(4, 4), qRgb(1, 2, 3));
    // Border in the pen colour, inside in the brush colour.
    EXPECT_EQ(image.pixel(20, 5), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(29, 14), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(25, 10), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(30, 15), qRgb(1, 2, 3));
    // Horizontal hatch lines in the pen colour on every second row.
    int lineRows = 0;
    // Rows 20 to 27 are eight, so a line on every second row gives four, whichever row comes
    // first.
    for (int y = 20; y <= 27; ++y)
        lineRows += image.pixel(8, y) == qRgb(0, 0, 255) ? 1 : 0;
    EXPECT_EQ(lineRows, 4);
    EXPECT_EQ(image.pixel(8, 28), qRgb(1, 2, 3));
}

TEST(PainterCanvas, DrawsHorizontalAndUpwardText)
{
    QImage image(120, 120, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        CPainterCanvas canvas(image);
        CChartDC dc(canvas);
        QFont font("Liberation Sans");
        font.setPixelSize(14);
        dc.SetPenColorIndex(0, 1);
        dc.SelectFont(ChartFont{font, 0});
        dc.DrawText(2, 2, "MMMM", false);
        // Escapement is in tenths of a degree: 900 turns the text by 90 degrees.
        dc.SelectFont(ChartFont{font, 900});
        dc.DrawText(60, 110, "MMMM", false);
    }
    const auto darkIn = [&](QRect area) {
        int dark = 0;
        // QRect's bottom() and right() are the last coordinates inside the area, so the loops
        // include them.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkIn(QRect(2, 2, 50, 16)), 20);
    // Upward text lies right of and above its starting point.
    EXPECT_GT(darkIn(QRect(60, 60, 16, 50)), 20);
    EXPECT_EQ(darkIn(QRect(80, 60, 30, 50)), 0);
}

TEST(PainterCanvas, PrintsThroughAPaintDeviceThatCannotBeReadBack)
{
    tw::test::TempFolder folder;
    const QString path = folder.filePath("chart.pdf");
    {
        // Declared first, the writer is destroyed last, after the drawing objects have finished
        // with it. The file is opened only once all three are gone.
        QPdfWriter writer(path);
        CPainterCanvas canvas(writer);
        CChartDC dc(canvas, ChartRect{0, 0, 400, 300});
        dc.SetPenColorIndex(1, 1);
        dc.SetBrushColorIndex(14);
        dc.DrawRect(10, 10, 200, 100, 1, true);
        dc.DrawText(20, 20, "Chart", true);
    }
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().startsWith("%PDF"));
}
