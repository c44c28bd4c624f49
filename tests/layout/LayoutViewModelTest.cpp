/*
 * Checks the arithmetic that ties a window's pixel size, a zoom percentage and a drawing extent to
 * scroll bars and point conversion. Most tests build a model through one helper, change its zoom
 * or scroll position, and compare exact integers. Scroll positions are in layout units, so zoom
 * alters how much of the layout is visible and with it the scroll range. The extent calculations
 * are static and need no model.
 */
#include "layout/LayoutViewModel.h"

#include "document/LoggerData.h"
#include "document/LoggerMap.h"
#include "document/ModelTestSupport.h"
#include "document/PipeNetwork.h"

#include <gtest/gtest.h>

namespace {

using Axis = CLayoutViewModel;

// The default extent equals the smallest one DefaultExtent gives, 2200 by 2000.
CLayoutViewModel ModelOf(QSize client, QSize extent = {2200, 2000})
{
    CLayoutViewModel model;
    model.SetClientSize(client);
    model.SetExtent(extent);
    return model;
}

TEST(LayoutViewModel, ClientPointsMapThroughZoomAndScroll)
{
    CLayoutViewModel model = ModelOf({400, 300});
    model.CycleZoom();
    ASSERT_EQ(model.GetZoom(), 75);
    // At 75 %, 75 / 0.75 = 100 and 150 / 0.75 = 200.
    EXPECT_EQ(model.ClientToLayout({75, 150}), QPoint(100, 200));
    model.SetScrollPosition(CLayoutViewModel::kHorizontal, 40);
    // 40 layout units are 30 pixels at 75 %.
    EXPECT_EQ(model.ClientToLayout({0, 0}), QPoint(40, 0));
    // The scroll offset comes off before scaling: (140 - 40) * 0.75 = 75, while the unscrolled
    // vertical axis gives 200 * 0.75 = 150.
    EXPECT_EQ(model.LayoutToClient({140, 200}), QPoint(75, 150));
    model.CycleZoom();
    EXPECT_EQ(model.GetZoom(), 50);
    model.CycleZoom();
    EXPECT_EQ(model.GetZoom(), 100);
}

TEST(LayoutViewModel, ScrollRangesFollowTheExtentLessTheVisiblePart)
{
    const struct { QSize client; int zoom; CLayoutViewModel::ScrollRange horizontal; int lastReachable; } rows[] = {
        // r = 2200 - 400 = 1800: maximum 1800 + 90 - 1, page 90, thumb up to 1800.
        {{400, 300}, 100, {0, 1889, 90}, 1800},
        // At 50 % the window shows 800 units: r = 1400.
        {{400, 300}, 50, {0, 1469, 70}, 1400},
        // A window wider than the layout leaves nothing to scroll.
        {{2400, 300}, 100, {0, 0, 0}, 0},
    };
    for (const auto& row : rows) {
        CLayoutViewModel model = ModelOf(row.client);
        // Ends only for a zoom in the cycle 100, 75, 50; another value in a row would loop for
        // ever.
        while (model.GetZoom() != row.zoom)
            model.CycleZoom();
        EXPECT_EQ(model.GetScrollRange(CLayoutViewModel::kHorizontal), row.horizontal) << row.zoom;
        EXPECT_EQ(model.LastReachablePosition(CLayoutViewModel::kHorizontal), row.lastReachable) << row.zoom;
    }
}

TEST(LayoutViewModel, ScrollCodes)
{
    CLayoutViewModel model = ModelOf({400, 300});
    const auto h = CLayoutViewModel::kHorizontal;
    // The result tells whether the position changed, so a line up at 0 gives false.
    EXPECT_FALSE(model.ScrollByCode(h, CLayoutViewModel::kLineUp));
    EXPECT_TRUE(model.ScrollByCode(h, CLayoutViewModel::kLineDown));
    EXPECT_EQ(model.GetScrollPosition(h), 1);
    EXPECT_TRUE(model.ScrollByCode(h, CLayoutViewModel::kPageDown));
    EXPECT_EQ(model.GetScrollPosition(h), 91);
    EXPECT_TRUE(model.ScrollByCode(h, CLayoutViewModel::kPageUp));
    // From 1 a page of 90 would pass the start; the position is held at 0, and having moved still
    // counts as true.
    EXPECT_TRUE(model.ScrollByCode(h, CLayoutViewModel::kPageUp));
    EXPECT_EQ(model.GetScrollPosition(h), 0);
    EXPECT_TRUE(model.ScrollByCode(h, CLayoutViewModel::kBottom));
    EXPECT_EQ(model.GetScrollPosition(h), 1800);
    EXPECT_FALSE(model.ScrollByCode(h, CLayoutViewModel::kBottom));
    EXPECT_TRUE(model.ScrollByCode(h, CLayoutViewModel::kThumbTrack, 500));
    EXPECT_EQ(model.GetScrollPosition(h), 500);
    EXPECT_TRUE(model.ScrollByCode(h, CLayoutViewModel::kTop));
    EXPECT_FALSE(model.ScrollByCode(h, 99));
    EXPECT_EQ(model.GetScrollPosition(h), 0);
}

TEST(LayoutViewModel, CentreOnHoldsThePositionsInsideTheBars)
{
    CLayoutViewModel model = ModelOf({400, 300});
    model.CentreOn({1000, 1000});
    // Half the window is taken off the point: 1000 - 200 = 800 and 1000 - 150 = 850.
    EXPECT_EQ(model.GetScrollPositions(), QPoint(800, 850));
    model.CentreOn({50, 50});
    EXPECT_EQ(model.GetScrollPositions(), QPoint(0, 0));
    model.CentreOn({5000, 5000});
    EXPECT_EQ(model.GetScrollPositions(), QPoint(1800, 1700));
}

TEST(LayoutViewModel, ExtentOfItemsAndOfPictures)
{
    tw::test::ScopedModelSettings settings;
    CPipeNetwork network;
    CLoggerMap loggers;
    EXPECT_EQ(CLayoutViewModel::DefaultExtent(network, loggers), QSize(2200, 2000));
    CLoggerData* logger = nullptr;
    loggers.GetOrAddLogger("12", logger);
    logger->onLayout = 1;
    logger->x = 3000;
    logger->y = 100;
    network.joins[0] = CLayoutPoint{50, 2500};
    // A tenth is added beyond the furthest item: 3000 gives 3300 and 2500 gives 2750.
    EXPECT_EQ(CLayoutViewModel::DefaultExtent(network, loggers), QSize(3300, 2750));
    // An unplaced logger does not count.
    logger->onLayout = 0;
    EXPECT_EQ(CLayoutViewModel::DefaultExtent(network, loggers), QSize(2200, 2750));

    EXPECT_EQ(CLayoutViewModel::PictureExtent({400, 300}, 150, 50), QSize(600, 150));
    // Percentages outside 1..1000 are held to it.
    EXPECT_EQ(CLayoutViewModel::PictureExtent({400, 300}, 0, 5000), QSize(4, 3000));
    // A negative percentage is held to 1, so 400 becomes 4.
    EXPECT_EQ(CLayoutViewModel::PictureExtent({400, 300}, -20, 100), QSize(4, 300));
}

}
