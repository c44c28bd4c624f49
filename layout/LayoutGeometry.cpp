/*
 * Works out where the layout drawing's labels, stubs and leak marks go, as pure functions over
 * integer points that share no state. Label and leak placement start from the bearing SegmentAngle
 * returns and feed it straight to cos and sin; since that bearing is measured from up, the result
 * points across the pipe, not along it.
 */
#include "layout/LayoutGeometry.h"

#include <cmath>
#include <cstdint>

namespace tw::layout {

double SegmentAngle(int x1, int y1, int x2, int y2)
{
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    if (x2 >= x1)
        return y2 <= y1 ? kPi / 2 - std::atan2(-dy, dx) : kPi / 2 + std::atan2(dy, dx);
    // For (0, 0) to (-10, 10) this gives 5pi/2 - pi/4 = 9pi/4. Cosine and sine are both negated
    // against the true 5pi/4, so the direction taken from them still lies across the pipe.
    return y2 <= y1 ? 3 * kPi / 2 + std::atan2(-dy, -dx) : 5 * kPi / 2 - std::atan2(dy, -dx);
}

PipeLabelPlacement PlacePipeLabel(const QPoint& a, const QPoint& b)
{
    double bearing = SegmentAngle(a.x(), a.y(), b.x(), b.y());
    // A pipe running right has bearing pi/2 and so escapement 1800; the flip below makes that 0
    // with bearing -pi/2, and the label lands 20 units above the midpoint. Bearings stay under
    // 5pi/2, so adding 3600 once is enough.
    double escapement = 3600 - (bearing + kPi / 2) * 3600 / (2 * kPi);
    if (escapement < 0)
        escapement += 3600;
    // Text that would read upside down is turned half a turn and set on the
    // other side of the pipe.
    if (escapement > 900 && escapement < 2700) {
        bearing -= kPi;
        escapement -= 1800;
    }
    const QPoint middle((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
    const QPoint offset = Truncated(20 * std::cos(bearing), 20 * std::sin(bearing));
    return {middle + offset, escapement};
}

int RoundEscapement(double escapement)
{
    // 3599.7 is cut to 3600 here, and the remainder takes it to 0.
    int rounded = int(std::trunc(escapement + 0.5)) % 3600;
    return rounded < 0 ? rounded + 3600 : rounded;
}

LabelFont MakeLabelFont(double escapement, bool large)
{
    const int rounded = int(std::trunc(escapement + 0.5)) % 3600;
    if (large || rounded < -4 || rounded > 4)
        return {large ? 14 : 12, rounded < 0 ? rounded + 3600 : rounded};
    return {14, 0};
}

QPoint Truncated(double x, double y)
{
    return QPoint(int(std::trunc(x)), int(std::trunc(y)));
}

QPoint EndStubVector(const QPoint& a, const QPoint& b)
{
    const double dx = double(b.x()) - a.x();
    const double dy = double(b.y()) - a.y();
    const double length = std::hypot(dx, dy);
    if (length <= 0)
        return {};
    return QPoint(int(std::lround(5 * dx / length)), int(std::lround(5 * dy / length)));
}

QPoint PointAlong(const QPoint& a, const QPoint& b, double offset, double length)
{
    // The negated test also turns away a NaN length.
    if (!(length > 0))
        return a;
    const double fraction = offset / length;
    return QPoint(a.x() + int(std::trunc((double(b.x()) - a.x()) * fraction)),
                  a.y() + int(std::trunc((double(b.y()) - a.y()) * fraction)));
}

namespace {

// A point at `radius` from the leak along `angle`, the offset cut to 16
// bits as the drawing's point type holds it.
QPoint Polar(const QPoint& centre, int radius, double angle)
{
    const auto x = std::int16_t(std::trunc(radius * std::cos(angle)));
    const auto y = std::int16_t(std::trunc(radius * std::sin(angle)));
    return centre + QPoint(x, y);
}

}

std::array<LeakWedge, 2> LeakWedges(const QPoint& leak, double bearing, int inner, int outer)
{
    constexpr double kHalfWidth = 0.3; // radians either side of the pipe
    std::array<LeakWedge, 2> wedges;
    for (int side = 0; side < 2; ++side) {
        const double angle = bearing + side * kPi;
        // The triangle's tip stands 4 units off the leak, so the two wedges leave a gap at the
        // centre.
        wedges[side].inner = QPolygon({Polar(leak, 4, angle), Polar(leak, inner, angle - kHalfWidth),
                                       Polar(leak, inner, angle + kHalfWidth)});
        wedges[side].band = QPolygon({Polar(leak, inner, angle - kHalfWidth), Polar(leak, outer, angle - kHalfWidth),
                                      Polar(leak, outer, angle + kHalfWidth), Polar(leak, inner, angle + kHalfWidth)});
    }
    return wedges;
}

int LeakInnerRadius(double confidence, bool marked)
{
    const double size = marked ? 24 : 16;
    // At 80 percent, unmarked: 16 * 80 / 100 + 0.5 = 13.3, cut to 13, plus 1 is 14. At 100 percent
    // it reaches 17, the outer radius, and the band has no depth left.
    return int(std::trunc(size * confidence / 100 + 0.5)) + 1;
}

int LeakOuterRadius(bool marked)
{
    return marked ? 25 : 17;
}

LeakLabelPlacement PlaceLeakLabel(const QPoint& leak, double bearing, int outer)
{
    double turn = bearing + kPi;
    double escapement = 3600 - turn * 3600 / (2 * kPi);
    if (escapement < 0)
        escapement += 3600;
    if (escapement > 900 && escapement < 2700) {
        turn -= kPi;
        escapement -= 1800;
    }
    const double distance = outer + outer / 5;
    // Half a radian off the axis clears the wedge's half-width of 0.3. An outer radius of 17 gives
    // a distance of 17 + 3 = 20.
    const QPoint offset = Truncated(distance * std::cos(turn - 0.5), distance * std::sin(turn - 0.5));
    return {leak + offset, RoundEscapement(escapement)};
}

QPoint PointTowards(const QPoint& p, const QPoint& q, int distance)
{
    const double angle = std::atan2(double(q.y()) - p.y(), double(q.x()) - p.x());
    // atan2 of two zeros is 0, which would move the point to the right.
    if (p == q)
        return p;
    return p + QPoint(std::int16_t(std::trunc(distance * std::cos(angle))),
                      std::int16_t(std::trunc(distance * std::sin(angle))));
}

int SnapCoordinate(int value, int grid)
{
    if (grid <= 0)
        return value;
    // A floored remainder, so that -14 snaps to -10 just as 14 snaps to 10.
    int remainder = value % grid;
    // -14 on a grid of 10 leaves -4, raised to 6: down is -20, and since 12 > 10 the result is
    // -10.
    if (remainder < 0)
        remainder += grid;
    const int down = value - remainder;
    return 2 * remainder > grid ? down + grid : down;
}

}
