#include "common/ColourQuantizer.h"

#include <gtest/gtest.h>

namespace {

const RgbColour kBlack{0, 0, 0};
const RgbColour kBlue{0, 0, 255};
const RgbColour kRed{255, 0, 0};
const RgbColour kWhite{255, 255, 255};

}

TEST(ColourQuantizer, FewColoursComeBackExactInTreeOrder)
{
    // The first level splits by the top bit of red, green and blue (red
    // highest), so black, blue, red and white sit at children 0, 1, 4 and 7.
    CColourQuantizer quantizer(256, 8);
    for (const RgbColour& colour : {kWhite, kRed, kBlack, kBlue, kRed, kWhite})
        quantizer.AddColour(colour.red, colour.green, colour.blue);
    EXPECT_EQ(quantizer.GetColourCount(), 4);
    EXPECT_EQ(quantizer.GetColourTable(), (std::vector<RgbColour>{kBlack, kBlue, kRed, kWhite}));
}

TEST(ColourQuantizer, TooManyLeavesMergeTheDeepestNearbyColours)
{
    // Three pixels of red 255 and one of red 251 part only at the sixth level
    // (bit 0x04); with room for two colours they fold into one leaf, their
    // average weighted by pixels: (3 x 255 + 251) / 4 = 254. Blue keeps its
    // own leaf.
    CColourQuantizer quantizer(2, 8);
    for (int pixel = 0; pixel < 3; ++pixel)
        quantizer.AddColour(255, 0, 0);
    quantizer.AddColour(251, 0, 0);
    EXPECT_EQ(quantizer.GetColourCount(), 2);
    quantizer.AddColour(0, 0, 255);
    EXPECT_EQ(quantizer.GetColourCount(), 2);
    EXPECT_EQ(quantizer.GetColourTable(), (std::vector<RgbColour>{kBlue, RgbColour{254, 0, 0}}));
}

TEST(ColourQuantizer, ReducingStopsAtASingleLeaf)
{
    // No room at all: the tree folds up to its root and can fold no more.
    CColourQuantizer quantizer(0, 2);
    quantizer.AddColour(10, 20, 30);
    quantizer.AddColour(200, 100, 0);
    EXPECT_EQ(quantizer.GetColourCount(), 1);
    EXPECT_FALSE(quantizer.ReduceTree());
    EXPECT_EQ(quantizer.GetColourTable(), (std::vector<RgbColour>{RgbColour{105, 60, 15}}));

    CColourQuantizer empty(16, 4);
    EXPECT_EQ(empty.GetColourCount(), 0);
    EXPECT_TRUE(empty.GetColourTable().empty());
}
