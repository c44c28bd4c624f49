#include "layout/LayoutGeometry.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tw::layout;

namespace {

struct LabelCase
{
    const char* name;
    QPoint a;
    QPoint b;
    double bearing;
    double escapement;
    QPoint reference;
};

class PipeLabelTest : public ::testing::TestWithParam<LabelCase>
{
};

// Bearings to 1e-9 rad; escapements are tenths of a degree computed from
// them, so 1e-6 covers the rounding of pi.
TEST_P(PipeLabelTest, BearingEscapementAndReferencePoint)
{
    const LabelCase& row = GetParam();
    EXPECT_NEAR(SegmentAngle(row.a.x(), row.a.y(), row.b.x(), row.b.y()), row.bearing, 1e-9);
    const PipeLabelPlacement place = PlacePipeLabel(row.a, row.b);
    EXPECT_NEAR(place.escapement, row.escapement, 1e-6);
    EXPECT_EQ(place.reference, row.reference);
}

INSTANTIATE_TEST_SUITE_P(
    Pipes, PipeLabelTest,
    ::testing::Values(
        // Level pipes are flipped upright with the label above, whichever way drawn.
        LabelCase{"RightwardsIsFlippedUpright", {100, 100}, {200, 100}, kPi / 2, 0, {150, 80}},
        LabelCase{"LeftwardsReadsUpright", {200, 100}, {100, 100}, 3 * kPi / 2, 0, {150, 80}},
        LabelCase{"DownwardsReadsUp", {100, 100}, {100, 200}, kPi, 900, {80, 150}},
        LabelCase{"UpwardsReadsDown", {100, 200}, {100, 100}, 0, 2700, {120, 150}},
        // Left and down: the last row of the bearing table, a half turn beyond.
        LabelCase{"LeftAndDownIsAHalfTurnOn", {100, 100}, {0, 200}, 9 * kPi / 4, 450, {36, 136}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LayoutGeometry, LabelFontIsUprightOnlyWhenNearlyLevel)
{
    EXPECT_EQ(MakeLabelFont(0, false).height, 14);
    EXPECT_EQ(MakeLabelFont(4.4, false).escapement, 0);
    EXPECT_EQ(MakeLabelFont(900, false).height, 12);
    EXPECT_EQ(MakeLabelFont(900, false).escapement, 900);
    EXPECT_EQ(MakeLabelFont(3599.6, false).escapement, 0);
    EXPECT_EQ(MakeLabelFont(0, true).height, 14);
}

TEST(LayoutGeometry, EndStubsRunFiveUnitsInwardsAndPlaceNothingOnAPointPipe)
{
    EXPECT_EQ(EndStubVector({100, 100}, {200, 100}), QPoint(5, 0));
    EXPECT_EQ(EndStubVector({200, 100}, {100, 100}), QPoint(-5, 0));
    // 5 / sqrt(2) = 3.54 rounds to 4 either way.
    EXPECT_EQ(EndStubVector({0, 0}, {-10, 10}), QPoint(-4, 4));
    EXPECT_EQ(EndStubVector({7, 7}, {7, 7}), QPoint(0, 0));
}

TEST(LayoutGeometry, LeakPointDividesThePipeAndStandsAtEndAWhenItHasNoLength)
{
    EXPECT_EQ(PointAlong({100, 100}, {200, 300}, 25, 50), QPoint(150, 200));
    // Truncated towards zero, as the integer arithmetic of the layout does.
    EXPECT_EQ(PointAlong({0, 0}, {-10, 10}, 1, 3), QPoint(-3, 3));
    EXPECT_EQ(PointAlong({40, 60}, {40, 60}, 0, 0), QPoint(40, 60));
    EXPECT_EQ(PointAlong({40, 60}, {90, 60}, 10, 0), QPoint(40, 60));
}

TEST(LayoutGeometry, LeakRadiiFollowConfidenceAndMarking)
{
    // 50 %: trunc(8.5) + 1 = 9 inner, 17 outer.
    EXPECT_EQ(LeakInnerRadius(50, false), 9);
    EXPECT_EQ(LeakOuterRadius(false), 17);
    EXPECT_EQ(LeakInnerRadius(100, true), 25);
    EXPECT_EQ(LeakOuterRadius(true), 25);
}

TEST(LayoutGeometry, LeakWedgesPointAlongTheBearingAndAway)
{
    const auto wedges = LeakWedges({200, 100}, 0, 9, 17);
    // Bearing 0 taken as an angle of the screen: the first wedge to the right.
    EXPECT_EQ(wedges[0].inner[0], QPoint(204, 100));
    EXPECT_EQ(wedges[0].band[1], QPoint(200 + int(17 * std::cos(-0.3)), 100 + int(17 * std::sin(-0.3))));
    EXPECT_EQ(wedges[1].inner[0], QPoint(196, 100));
}

TEST(LayoutGeometry, LeakLabelStandsBesideTheOuterBand)
{
    const LeakLabelPlacement place = PlaceLeakLabel({0, 0}, kPi / 2, 17);
    // W = 3pi/2 gives E = 900, kept; D = 17 + 3 = 20.
    EXPECT_EQ(place.escapement, 900);
    EXPECT_EQ(place.topLeft, QPoint(int(20 * std::cos(3 * kPi / 2 - 0.5)), int(20 * std::sin(3 * kPi / 2 - 0.5))));
}

TEST(LayoutGeometry, SnapTable)
{
    const struct { int value; int grid; int snapped; } rows[] = {
        {14, 10, 10}, {15, 10, 10}, {16, 10, 20}, {0, 10, 0},   {123, 0, 123},
        {-14, 10, -10}, {-16, 10, -20}, {-15, 10, -20}, {7, 4, 8}, {-1, 4, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(SnapCoordinate(row.value, row.grid), row.snapped) << row.value << " on " << row.grid;
}

}
