/*
 * Checks the two ways of arranging windows in an area, each returning one rectangle per window.
 * TileRects must cover the area exactly, while CascadeRects gives equal sizes, each shifted by a
 * step from the one before. With no windows or an empty area both return nothing.
 */
#include "app/TileLayout.h"

#include <gtest/gtest.h>

namespace {

TEST(TileLayout, PlacesEveryWindowInsideTheAreaWithoutOverlap)
{
    struct Row
    {
        int count;
        int columns;
    };
    // Columns by the square root; the last column takes what is left over.
    const Row rows[] = {{1, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 3}, {8, 3}, {9, 3}, {10, 4}};
    // A width of 530 does not divide evenly by 3, so the leftover pixels must go to some tile for
    // the area to be filled.
    const QRect area(0, 0, 530, 728);
    for (const Row& row : rows) {
        const QList<QRect> places = TileRects(area, row.count);
        ASSERT_EQ(places.size(), row.count) << row.count;
        // Tiles of one column share a left edge, so the number of different edges is the number of
        // columns: 5 windows need 3, the square root rounded up.
        QList<int> lefts;
        int covered = 0;
        for (qsizetype i = 0; i < places.size(); ++i) {
            EXPECT_TRUE(area.contains(places[i])) << row.count << " window " << i;
            if (!lefts.contains(places[i].left()))
                lefts << places[i].left();
            covered += places[i].width() * places[i].height();
            for (qsizetype j = 0; j < i; ++j)
                EXPECT_FALSE(places[i].intersects(places[j])) << row.count << ": " << i << " and " << j;
        }
        EXPECT_EQ(lefts.size(), row.columns) << row.count;
        EXPECT_EQ(covered, area.width() * area.height()) << row.count << ": the tiles fill the area";
    }
    EXPECT_TRUE(TileRects(area, 0).isEmpty());
    EXPECT_TRUE(TileRects(QRect(), 3).isEmpty());
}

// Window > Cascade: every window inside the area, each title bar below the
// one before, the run starting again at the corner when the windows would
// shrink below half the area.
TEST(TileLayout, CascadeKeepsEveryWindowInsideWithItsTitleBarShowing)
{
    struct Row {
        // Windows placed before the cascade returns to the corner. Half the height of 400 leaves
        // 200 for shifts, or 10 steps of 20, so 11 windows fit; a twelfth would leave a height of
        // only 180.
        int count;
        int run;
    };
    // Set away from the origin, so that places not counted from the area's own corner would fail.
    const QRect area(10, 5, 530, 400);
    const int step = 20;
    for (const Row& row : {Row{1, 1}, Row{3, 3}, Row{11, 11}, Row{12, 11}, Row{30, 11}}) {
        const QList<QRect> places = CascadeRects(area, row.count, step);
        ASSERT_EQ(places.size(), row.count) << row.count;
        for (qsizetype i = 0; i < places.size(); ++i) {
            EXPECT_TRUE(area.contains(places[i])) << row.count << " window " << i;
            EXPECT_EQ(places[i].size(), places[0].size()) << row.count << " window " << i;
            const int offset = int(i % row.run) * step;
            EXPECT_EQ(places[i].topLeft(), area.topLeft() + QPoint(offset, offset)) << row.count << " window " << i;
        }
        EXPECT_GE(places[0].height() * 2, area.height()) << row.count;
    }
    EXPECT_TRUE(CascadeRects(area, 0, step).isEmpty());
    EXPECT_TRUE(CascadeRects(QRect(), 3, step).isEmpty());
}

}
