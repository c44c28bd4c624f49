/*
 * Turns a finished correlation into squared display values and those values into polylines for a
 * cell. The factories choose the source values, and the constructor squares them and finds the
 * range that YOf scales by. Chunks then either draws every value through PlainChunks or, when the
 * values are too dense, merges them by pixel column in ReducedPoints and draws only the tail value
 * by value. Neighbouring chunks share points, so the pieces join into one line.
 */
#include "correlation/ui/CellCurve.h"

#include "correlation/CrossCorrelator.h"

#include <algorithm>
#include <cmath>

namespace {

// Reduced chunks hold whole columns of four points.
constexpr int kReducedChunkPoints = 996;
// Must match the number of points ReducedPoints adds per column and divide kReducedChunkPoints:
// 996 is 249 columns of 4.
constexpr int kPointsPerColumn = 4;
// The end of a reduced curve is drawn value by value, so its last few
// values (where a peak at the pipe's end shows) are never merged away.
constexpr int kPlainTailValues = 20;

float SignedSquare(float value)
{
    // The sign survives the squaring: -3 becomes -9, and 3 becomes 9.
    return value < 0.0f ? -value * value : value * value;
}

// The correlation function's real parts from lag +N down to lag -(N-1):
// indices N, N-1, ..., 0, then 2N-1, ..., N+1.
std::vector<float> CentredRealParts(const CCrossCorrelator& result)
{
    const auto& function = result.GetCrossSpectrum();
    const int n = int(function.size()) / 2;
    std::vector<float> values;
    values.reserve(function.size());
    // With 8 elements n is 4, and the two loops read 4, 3, 2, 1, 0, then 7, 6, 5. The upper bound
    // matters for an empty function, where i starts at 0 with nothing to read.
    for (int i = n; i >= 0 && i < int(function.size()); --i)
        values.push_back(function[std::size_t(i)].re);
    for (int i = 2 * n - 1; i > n; --i)
        values.push_back(function[std::size_t(i)].re);
    return values;
}

}

CCellCurve::CCellCurve(std::vector<float> values)
    : m_values(std::move(values))
{
    // Both extremes start at 0, so a curve that is positive throughout keeps 0 as its minimum.
    for (float& value : m_values) {
        value = SignedSquare(value);
        m_maximum = std::max(m_maximum, value);
        m_minimum = std::min(m_minimum, value);
    }
}

CCellCurve CCellCurve::Distance(const CCrossCorrelator& result)
{
    return CCellCurve(result.GetCorrelationCurve());
}

CCellCurve CCellCurve::Time(const CCrossCorrelator& result)
{
    return CCellCurve(CentredRealParts(result));
}

CCellCurve CCellCurve::AbsoluteTime(const CCrossCorrelator& result)
{
    CCellCurve curve(CentredRealParts(result));
    for (float& value : curve.m_values)
        value = std::abs(value);
    // The values are squared already and only lose their sign here, so the range follows without
    // another pass: -9 to 4 becomes 0 to 9.
    curve.m_maximum = std::max(curve.m_maximum, -curve.m_minimum);
    curve.m_minimum = 0.0f;
    return curve;
}

int CCellCurve::YOf(float value, const QRect& rect) const
{
    const double span = double(m_maximum) - double(m_minimum);
    // An empty or all-zero curve has no span to divide by and lies on the bottom edge.
    if (span <= 0.0)
        return rect.bottom();
    return rect.bottom() - int((double(value) - m_minimum) * (rect.bottom() - rect.top()) / span);
}

bool CCellCurve::IsPlain(int width) const
{
    // The limit itself counts as plain: at width 100, 400 values are drawn singly and 401 are
    // reduced. The empty test comes first to avoid dividing by zero.
    return m_values.empty() || double(width) / double(m_values.size()) >= kPlainPixelsPerValue;
}

std::vector<std::vector<QPoint>> CCellCurve::Chunks(const QRect& rect, bool fill) const
{
    if (m_values.empty())
        return {};
    if (IsPlain(rect.right() - rect.left()))
        return PlainChunks(rect, 0, Count());

    int tail = 0;
    const std::vector<QPoint> reduced = ReducedPoints(rect, fill, tail);
    std::vector<std::vector<QPoint>> chunks;
    for (std::size_t start = 0; start < reduced.size();) {
        const std::size_t end = std::min(reduced.size(), start + kReducedChunkPoints);
        chunks.emplace_back(reduced.begin() + long(start), reduced.begin() + long(end));
        // Without this exit the step back below would repeat the last column forever.
        if (end == reduced.size())
            break;
        // The last column of a chunk begins the next, so no gap shows.
        start = end - kPointsPerColumn;
    }
    std::vector<std::vector<QPoint>> tailChunks = PlainChunks(rect, Count() - tail, tail);
    for (std::vector<QPoint>& chunk : tailChunks) {
        // The tail starts from the last reduced point, which closes the gap between the two
        // methods. A curve of up to 20 values that is still too dense is all tail and has no
        // reduced chunk to join.
        if (!chunks.empty() && !chunks.back().empty())
            chunk.insert(chunk.begin(), chunks.back().back());
        chunks.push_back(std::move(chunk));
    }
    return chunks;
}

// x of value k is left + trunc(k * w / count), the step added in floating
// point as the values are walked.
std::vector<std::vector<QPoint>> CCellCurve::PlainChunks(const QRect& rect, int first, int count) const
{
    const int width = rect.right() - rect.left();
    const double step = double(width) / double(m_values.size());
    std::vector<std::vector<QPoint>> chunks;
    std::vector<QPoint> chunk;
    double x = rect.left() + step * first;
    for (int k = first; k < first + count; ++k, x += step) {
        if (int(chunk.size()) == kChunkPoints) {
            // Copied before the chunk is moved away, then used to open the next one. For 2500
            // values the chunks cover 0 to 999, 999 to 1998 and 1998 to 2499.
            const QPoint last = chunk.back();
            chunks.push_back(std::move(chunk));
            chunk = {last};
        }
        chunk.emplace_back(int(x), YOf(m_values[std::size_t(k)], rect));
    }
    if (!chunk.empty())
        chunks.push_back(std::move(chunk));
    return chunks;
}

std::vector<QPoint> CCellCurve::ReducedPoints(const QRect& rect, bool fill, int& plainTail) const
{
    const int count = Count();
    plainTail = std::min(kPlainTailValues, count);
    const int width = rect.right() - rect.left();
    const double step = double(width) / double(count);
    std::vector<QPoint> points;
    int k = 0;
    double x = rect.left();
    while (k < count - plainTail) {
        const int column = int(x);
        const float firstValue = m_values[std::size_t(k)];
        float smallest = firstValue, largest = firstValue, lastValue = firstValue;
        // Takes in all values that fall on the same pixel column. It runs at least once, since
        // column comes from the same x, so the outer loop always advances.
        for (; k < count - plainTail && int(x) == column; ++k, x += step) {
            lastValue = m_values[std::size_t(k)];
            smallest = std::min(smallest, lastValue);
            largest = std::max(largest, lastValue);
        }
        // In fill mode a column wholly on one side of 0 gives up its extreme nearer the axis:
        // values from 2 to 5 yield the first, 5, 5 and the last. A column that crosses 0 keeps
        // both.
        if (fill && smallest >= 0.0f && largest >= 0.0f)
            smallest = largest;
        else if (fill && smallest < 0.0f && largest < 0.0f)
            largest = smallest;
        // First and last stand at the ends so that the lines to the neighbouring columns meet the
        // curve's real values, while the extremes between them draw the column's full height.
        for (float value : {firstValue, smallest, largest, lastValue})
            points.emplace_back(column, YOf(value, rect));
    }
    return points;
}
