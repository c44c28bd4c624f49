#pragma once

#include <QPoint>
#include <QPolygon>

#include <array>

// The geometry of the pipe layout drawing, in layout units (y grows
// downwards, as on the screen). Angles are radians; text escapements are
// tenths of a degree counter-clockwise from the x axis.
namespace tw::layout {

constexpr double kPi = 3.14159265358979323846;

// The compass bearing from (x1, y1) to (x2, y2): 0 up, pi/2 right, pi down,
// 3pi/2 left. Going left and down it is a half turn more than the true
// bearing (between 2pi and 5pi/2); the label and leak-mark geometry below
// is built around exactly these values.
double SegmentAngle(int x1, int y1, int x2, int y2);

// Where the length or number label of a pipe from a to b stands and how it
// is turned so that it never reads upside down: its reference point (the
// top centre of the text) lies 20 units off the pipe's midpoint.
struct PipeLabelPlacement
{
    QPoint reference;
    double escapement = 0; // tenths of a degree, 0 to 3600
};
PipeLabelPlacement PlacePipeLabel(const QPoint& a, const QPoint& b);

// The escapement, rounded to a whole tenth, in 0..3599.
int RoundEscapement(double escapement);
// A label font's size and turn: upright and 14 high when the escapement is
// within 0.4 degrees of level (unless `large`), else 14 (large) or 12 high
// at the rounded escapement.
struct LabelFont
{
    int height = 14;
    int escapement = 0;
};
LabelFont MakeLabelFont(double escapement, bool large);

// Integer division as the layout's arithmetic does it (towards zero).
QPoint Truncated(double x, double y);

// The vector of length 5 from a towards b, each part rounded half away
// from zero; (0, 0) for a pipe of no length.
QPoint EndStubVector(const QPoint& a, const QPoint& b);

// a + (b - a) * offset / length, each part truncated; a itself for a pipe
// of no length (or a negative one).
QPoint PointAlong(const QPoint& a, const QPoint& b, double offset, double length);

// A leak mark: two wedges (towards the bearing and away from it), each an
// inner triangle of radius `inner` and an outer band out to `outer`.
struct LeakWedge
{
    QPolygon inner; // 3 points
    QPolygon band;  // 4 points: inner at -0.3, outer at -0.3, outer at +0.3, inner at +0.3
};
std::array<LeakWedge, 2> LeakWedges(const QPoint& leak, double bearing, int inner, int outer);
// Radii of a leak mark of `confidence` percent: inner trunc(S c / 100 + .5) + 1
// and outer S + 1, with S 16, or 24 for a marked result.
int LeakInnerRadius(double confidence, bool marked);
int LeakOuterRadius(bool marked);

// The "L%d" label of a leak mark: its left-top point and escapement.
struct LeakLabelPlacement
{
    QPoint topLeft;
    int escapement = 0;
};
LeakLabelPlacement PlaceLeakLabel(const QPoint& leak, double bearing, int outer);

// The point `distance` from p towards q (p itself when they coincide).
QPoint PointTowards(const QPoint& p, const QPoint& q, int distance);

// A coordinate snapped to the nearest multiple of `grid` (0 leaves it
// alone); an exact half goes down, and negative values snap the same way
// as positive ones (the remainder is floored).
int SnapCoordinate(int value, int grid);

}
