#include "layout/LeakMarkGrid.h"

#include "layout/LayoutGeometry.h"

#include <QTransform>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tw::layout;

namespace {

// Label-sized boxes turned by `degrees` at `at`.
QPolygon Box(const QPoint& at, double degrees)
{
    QTransform turn;
    turn.translate(at.x(), at.y());
    turn.rotate(degrees);
    return turn.mapToPolygon(QRect(-20, 0, 40, 14));
}

}

// The grid answers as a test against every mark does, for boxes that
// touch marks only at a corner, straddle cell borders, lie on both sides
// of 0 (where cells must not be folded onto each other), or span more
// cells than there are marks.
TEST(LeakMarkGrid, CoversWhatATestAgainstEveryMarkFinds)
{
    QList<QPolygon> marks;
    for (const QPoint& leak : {QPoint(-70, -40), QPoint(-5, 3), QPoint(31, 31), QPoint(64, -64), QPoint(200, 90)}) {
        for (const LeakWedge& wedge : LeakWedges(leak, kPi / 3, 9, 17))
            marks << wedge.inner << wedge.band;
    }
    const CLeakMarkGrid grid(marks);
    int covered = 0;
    int clear = 0;
    for (int y = -120; y <= 140; y += 7) {
        for (int x = -130; x <= 260; x += 5) {
            for (const double degrees : {0.0, 90.0, 33.0}) {
                const QPolygon box = Box(QPoint(x, y), degrees);
                const bool expected = std::any_of(marks.begin(), marks.end(),
                                                  [&](const QPolygon& mark) { return box.intersects(mark); });
                ASSERT_EQ(grid.Covers(box), expected) << x << "," << y << " turned " << degrees;
                ++(expected ? covered : clear);
            }
        }
    }
    // The sweep met both answers many times over.
    EXPECT_GT(covered, 100);
    EXPECT_GT(clear, 100);

    const QPolygon everything(QRect(-1000, -1000, 2000, 2000));
    EXPECT_TRUE(grid.Covers(everything));
    EXPECT_FALSE(CLeakMarkGrid({}).Covers(everything));
}
