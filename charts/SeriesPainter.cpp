/*
 * Turns a run of pixel points into polygon and line calls on the canvas through CChartDC. Lines
 * first thins the run or evens out its columns, then LineBatches splits it and, for filled charts,
 * has FillBatch paint the area under each piece. Bars either reduces the run to one line per pixel
 * column or draws each sample through Bar, while Ribbon joins segments of equal slope into slanted
 * bands. The style is fixed at construction and nothing is kept between calls, so the drawing
 * methods may be called in any order. Pixel rows grow downwards throughout, so a positive value
 * has a smaller row than the zero line.
 */
#include "charts/SeriesPainter.h"

#include "charts/ChartDC.h"
#include "charts/ChartPalette.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Slopes that agree within this fraction make one ribbon segment.
constexpr double kSlopeTolerance = 0.0001;

// The point of the two that lies farther from the zero line.
int FartherFromZero(int a, int b, int zeroY)
{
    return std::abs(a - zeroY) >= std::abs(b - zeroY) ? a : b;
}

// The step stays below steps in the gradient, so the end colour is approached but not reached:
// from 0 to 200 in 10 steps, step 9 gives 180.
QRgb Blend(QRgb from, QRgb to, int step, int steps)
{
    if (steps <= 0)
        return from;
    const auto channel = [&](int a, int b) { return a + (b - a) * step / steps; };
    return qRgb(channel(qRed(from), qRed(to)), channel(qGreen(from), qGreen(to)), channel(qBlue(from), qBlue(to)));
}

}

CSeriesPainter::CSeriesPainter(CChartCanvas& canvas, const Style& style) : m_canvas(canvas), m_style(style)
{
    // LineBatches advances by batch - 1, so a batch of 1 would never move on.
    m_style.batch = std::max(2, m_style.batch);
}

// Only the lower side is limited here; a zero line above the plot stays there. Bar limits both
// sides itself.
int CSeriesPainter::ZeroRow() const
{
    // The zero line never runs below the plot.
    return std::min(m_style.zeroY, m_style.plot.bottom);
}

// The last sample has no successor, so it is held for lastStep pixels. Points (10,5) and (14,8)
// with a last step of 4 become (10,5), (14,5), (14,8), (18,8).
std::vector<QPoint> CSeriesPainter::Staircase(const std::vector<QPoint>& points, int lastStep)
{
    std::vector<QPoint> steps;
    steps.reserve(points.size() * 2);
    for (size_t i = 0; i < points.size(); ++i) {
        const int nextX = i + 1 < points.size() ? points[i + 1].x() : points[i].x() + lastStep;
        steps.push_back(points[i]);
        steps.emplace_back(nextX, points[i].y());
    }
    return steps;
}

// Only neighbouring points with equal x are grouped, so the run must be ordered by x. A run no
// longer than the tail comes back unchanged, and a column with a single sample still yields four
// equal points.
std::vector<QPoint> CSeriesPainter::DecimateColumns(const std::vector<QPoint>& points, bool filled, int zeroY, int tail)
{
    std::vector<QPoint> out;
    const size_t bulk = points.size() > static_cast<size_t>(tail) ? points.size() - static_cast<size_t>(tail) : 0;
    size_t i = 0;
    while (i < bulk) {
        const int column = points[i].x();
        const int first = points[i].y();
        int low = first;
        int high = first;
        int last = first;
        for (; i < bulk && points[i].x() == column; ++i) {
            last = points[i].y();
            low = std::min(low, last);
            high = std::max(high, last);
        }
        // The product is negative only when the extremes lie on opposite sides of the zero line.
        // With zero at 100, rows 40 and 70 both become 40, while 80 and 130 are kept so that the
        // area reaches both ways.
        if (filled && (low - zeroY) * (high - zeroY) >= 0)
            low = high = FartherFromZero(low, high, zeroY);
        // Screen rows grow downwards: the smallest row is the largest value.
        out.emplace_back(column, first);
        out.emplace_back(column, high);
        out.emplace_back(column, low);
        out.emplace_back(column, last);
    }
    out.insert(out.end(), points.begin() + static_cast<std::ptrdiff_t>(bulk), points.end());
    return out;
}

void CSeriesPainter::Lines(std::vector<QPoint> points, bool filled, bool decimate)
{
    if (points.empty())
        return;
    if (decimate) {
        points = DecimateColumns(points, filled, ZeroRow());
    } else if (filled) {
        // The filled area is the envelope: of two points in one column the
        // one nearer to zero takes the height of the farther.
        for (size_t i = 1; i < points.size(); ++i) {
            // With zero at row 100, neighbours at rows 90 and 60 in one column both end at 60. The
            // points are changed in place, which is why Lines takes its own copy.
            if (points[i].x() != points[i - 1].x())
                continue;
            const int far = FartherFromZero(points[i].y(), points[i - 1].y(), ZeroRow());
            points[i].setY(far);
            points[i - 1].setY(far);
        }
    }
    LineBatches(points, filled);
}

void CSeriesPainter::LineBatches(const std::vector<QPoint>& points, bool filled)
{
    // With 10000 points and a batch of 4000, the batches start at 0, 3999 and 7998 and hold 4000,
    // 4000 and 2002 points.
    const int total = static_cast<int>(points.size());
    // Each batch starts on the last point of the one before, so the line has no gap.
    for (int start = 0; start < total; start += m_style.batch - 1) {
        const int count = std::min(m_style.batch, total - start);
        const QPoint* batch = points.data() + start;
        // The area goes first so that the line and the zero line stay visible on top of it.
        if (filled)
            FillBatch(batch, count);
        CChartDC::DrawPolygonIndex(m_canvas, count, batch, m_style.lineStyle, m_style.colourIndex, 0, false,
                                   m_style.lineWidth, false);
        if (filled) {
            const QPoint zeroLine[2] = {{batch[0].x(), ZeroRow()}, {batch[count - 1].x(), ZeroRow()}};
            CChartDC::DrawPolygonIndex(m_canvas, 2, zeroLine, PenSolid, m_style.colourIndex, 0, false, 1, false);
        }
        // Without this stop, a run of exactly 4000 points would get a second batch holding just
        // its last point.
        if (start + count >= total)
            break;
    }
}

void CSeriesPainter::FillBatch(const QPoint* points, int count)
{
    // Two corners on the zero row, right end first, lead the outline back to below the first
    // point. The count must be at least 1.
    std::vector<QPoint> area(points, points + count);
    area.emplace_back(points[count - 1].x(), ZeroRow());
    area.emplace_back(points[0].x(), ZeroRow());
    // A series in the background colour would vanish in it; its area takes
    // the lightened background instead.
    const int base = m_style.colourIndex == m_style.backgroundIndex ? m_style.backgroundIndex : m_style.colourIndex;
    const QRgb light = LightenPaletteColor(base, 2);
    CChartDC::DrawPolygonRgb(m_canvas, static_cast<int>(area.size()), area.data(), m_style.lineStyle, light, light,
                             true, m_style.lineWidth, false);
}

void CSeriesPainter::Points(const std::vector<QPoint>& points)
{
    // The diamond grows with the plot: 960 x 720 pixels give half sizes of 2 and 2, and small
    // plots keep at least 1. The fifth point repeats the first to close the outline.
    const int halfWidth = std::max(1, m_style.plot.Width() / 480);
    const int halfHeight = std::max(1, m_style.plot.Height() / 360);
    for (const QPoint& p : points) {
        const QPoint diamond[5] = {{p.x(), p.y() - halfHeight},
                                   {p.x() + halfWidth, p.y()},
                                   {p.x(), p.y() + halfHeight},
                                   {p.x() - halfWidth, p.y()},
                                   {p.x(), p.y() - halfHeight}};
        CChartDC::DrawPolygonIndex(m_canvas, 5, diamond, m_style.lineStyle, m_style.colourIndex, 0,
                                   !m_style.hollowPoints, 1, false);
    }
}

std::vector<CSeriesPainter::ColumnSpan> CSeriesPainter::BarColumns(const std::vector<QPoint>& points, int zeroY)
{
    std::vector<ColumnSpan> columns;
    for (const QPoint& p : points) {
        // A new span starts out reaching from the sample to the zero line, so it touches that line
        // even if all its samples lie on one side. With zero at 100, rows 80, 60 and 110 in one
        // column give 60 to 110.
        if (columns.empty() || columns.back().x != p.x())
            columns.push_back(ColumnSpan{p.x(), std::min(p.y(), zeroY), std::max(p.y(), zeroY)});
        ColumnSpan& span = columns.back();
        span.top = std::min(span.top, p.y());
        span.bottom = std::max(span.bottom, p.y());
    }
    return columns;
}

void CSeriesPainter::Bars(const std::vector<QPoint>& points, int sixths, bool threeD, bool decimate)
{
    const QRgb colour = PaletteIndexToRgb(m_style.colourIndex);
    // Thinned bars are plain one-pixel lines; the sixths and the 3-D block have no effect on them.
    if (decimate) {
        for (const ColumnSpan& span : BarColumns(points, ZeroRow())) {
            const QPoint line[2] = {{span.x, span.top}, {span.x, span.bottom}};
            CChartDC::DrawPolygonRgb(m_canvas, 2, line, PenSolid, colour, colour, false, 1, false);
        }
        return;
    }
    // A pitch of 12 with 4 sixths gives 8 pixels, so a sample at x 100 is drawn from 96 up to 104.
    // Dense samples still get one pixel.
    const int width = std::max(1, static_cast<int>(m_style.samplePitch * sixths / 6.0));
    for (const QPoint& p : points) {
        const int left = p.x() - width / 2;
        Bar(left, left + width, p.y(), threeD);
    }
}

void CSeriesPainter::Bar(int left, int right, int valueY, bool threeD)
{
    // std::clamp needs the plot's top to be no greater than its bottom. The value row itself is
    // not limited.
    const int zero = std::clamp(m_style.zeroY, m_style.plot.top, m_style.plot.bottom);
    // Values below zero have the larger row, so sorting the two rows lets their bars hang down
    // from the zero line.
    const int top = std::min(zero, valueY);
    const int bottom = std::max(zero, valueY);
    const QRgb colour = PaletteIndexToRgb(m_style.colourIndex);
    const QRgb light = LightenColor(LightenColor(colour, 2), 2);
    const int columns = right - left;
    // A horizontal gradient, one pixel column per colour step.
    for (int column = 0; column < columns; ++column) {
        const QPoint line[2] = {{left + column, top}, {left + column, bottom}};
        const QRgb shade = Blend(colour, light, column, columns);
        CChartDC::DrawPolygonRgb(m_canvas, 2, line, PenSolid, shade, shade, false, 1, false);
    }
    if (!threeD)
        return;
    const int dx = m_style.depthStepX;
    const int dy = m_style.depthStepY;
    // The back edges lie one depth step to the right and up, hence the subtraction of dy from the
    // row.
    const QPoint topFace[5] = {{left, top}, {right, top}, {right + dx, top - dy}, {left + dx, top - dy}, {left, top}};
    const QPoint sideFace[5] = {
        {right, top}, {right, bottom}, {right + dx, bottom - dy}, {right + dx, top - dy}, {right, top}};
    const QRgb topColour = LightenColor(colour, 2);
    const QRgb sideColour = LightenColor(colour, 3);
    CChartDC::DrawPolygonRgb(m_canvas, 5, topFace, PenSolid, topColour, topColour, true, 1, false);
    CChartDC::DrawPolygonRgb(m_canvas, 5, sideFace, PenSolid, sideColour, sideColour, true, 1, false);
    // The top face has just covered the front upper edge, so it is redrawn last in the full series
    // colour.
    const QPoint edge[2] = {{left, top}, {right, top}};
    CChartDC::DrawPolygonRgb(m_canvas, 2, edge, PenSolid, colour, colour, false, 1, false);
}

void CSeriesPainter::Ribbon(const std::vector<QPoint>& points)
{
    if (points.size() < 2)
        return;
    const QRgb colour = PaletteIndexToRgb(m_style.colourIndex);
    const int dx = m_style.depthStepX;
    const int dy = m_style.depthStepY;
    // A vertical segment gets a huge slope signed by its direction instead of a division by zero,
    // so vertical segments running the same way can still merge.
    const auto slope = [](QPoint a, QPoint b) {
        return b.x() == a.x() ? (b.y() >= a.y() ? 1e18 : -1e18) : static_cast<double>(b.y() - a.y()) / (b.x() - a.x());
    };
    size_t start = 0;
    while (start + 1 < points.size()) {
        // Merge the following segments while their slope stays the same.
        size_t end = start + 1;
        const double first = slope(points[start], points[end]);
        while (end + 1 < points.size()) {
            const double next = slope(points[end], points[end + 1]);
            // The comparison is with the first slope of the stretch, not the previous one, so
            // small differences cannot add up to a visible bend. A first slope of 0.5 allows
            // 0.00005: 0.50004 is merged and 0.501 starts a new band. The floor of 1e-12 keeps the
            // tolerance above zero for level segments.
            if (std::fabs(next - first) > kSlopeTolerance * std::max(std::fabs(first), 1e-12))
                break;
            ++end;
        }
        const QPoint a = points[start];
        const QPoint b = points[end];
        const QPoint quad[5] = {a, b, {b.x() + dx, b.y() - dy}, {a.x() + dx, a.y() - dy}, a};
        // A line rising on the screen shows its lighter underside.
        const QRgb fill = LightenColor(colour, b.y() < a.y() ? 3 : 2);
        CChartDC::DrawPolygonRgb(m_canvas, 5, quad, PenSolid, fill, fill, true, 1, false);
        // The outline follows the fill so that the fill does not cover it.
        CChartDC::DrawPolygonIndex(m_canvas, 5, quad, m_style.lineStyle, m_style.colourIndex, 0, false,
                                   m_style.lineWidth, false);
        // The next band begins at the point where this one ended, which leaves no gap; end is at
        // least start + 1, so the loop always advances.
        start = end;
    }
}
