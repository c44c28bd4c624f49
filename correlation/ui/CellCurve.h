#pragma once

#include <QPoint>
#include <QRect>

#include <vector>

class CCrossCorrelator;

// The display data of one matrix cell's graph, made once from a finished
// correlation and kept, and the points it is drawn with. Every value is
// shown as its signed square (v * |v|), which lifts a true peak well clear
// of the correlation's noise floor in a cell only a few dozen pixels tall.
// The range always includes 0, so the axis is a fixed place in every cell.
class CCellCurve
{
public:
    // Points a chunk of the drawing holds at most: long polylines are sent
    // in pieces so no drawing call gets an unbounded array.
    static constexpr int kChunkPoints = 1000;
    // Below this many pixels per value every value is drawn; above it the
    // curve is reduced to four points a pixel column.
    static constexpr double kPlainPixelsPerValue = 0.25;

    CCellCurve() = default;
    explicit CCellCurve(std::vector<float> values);

    // The correlation curve over the pipe: position 0 on the left, the pipe
    // length on the right.
    static CCellCurve Distance(const CCrossCorrelator& result);
    // The real correlation function in lag order, lag +N on the left and
    // lag 0 at element N.
    static CCellCurve Time(const CCrossCorrelator& result);
    // The same, every value made positive after squaring.
    static CCellCurve AbsoluteTime(const CCrossCorrelator& result);

    const std::vector<float>& Values() const { return m_values; }
    int Count() const { return int(m_values.size()); }
    float Maximum() const { return m_maximum; }
    float Minimum() const { return m_minimum; }
    bool IsEmpty() const { return m_values.empty(); }

    // y of a value in the rectangle: the maximum at the top, the minimum at
    // the bottom.
    int YOf(float value, const QRect& rect) const;
    // Whether the curve is drawn point by point in a rectangle of this width.
    bool IsPlain(int width) const;

    // The polyline chunks of the curve in the rectangle. In fill mode the
    // reduced method stretches each column's extremes to the axis, so a
    // filled area reaches it.
    std::vector<std::vector<QPoint>> Chunks(const QRect& rect, bool fill) const;

private:
    std::vector<std::vector<QPoint>> PlainChunks(const QRect& rect, int first, int count) const;
    std::vector<QPoint> ReducedPoints(const QRect& rect, bool fill, int& plainTail) const;

    std::vector<float> m_values;
    float m_maximum = 0.0f;
    float m_minimum = 0.0f;
};
