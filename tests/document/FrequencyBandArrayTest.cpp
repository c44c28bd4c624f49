/*
 * Checks frequency bands and the list that holds them. A band puts its limits in ascending order
 * when built, and the list relies on this to recognise duplicates. The list is also written to
 * bytes and read back, including from damaged records.
 */
#include "document/FrequencyBandArray.h"

#include <gtest/gtest.h>

namespace {

TEST(FrequencyBand, LimitsComeInEitherOrder)
{
    const FrequencyBand band(1200, 300);
    EXPECT_EQ(band.low, 300);
    EXPECT_EQ(band.high, 1200);
    EXPECT_EQ(band, FrequencyBand(300, 1200));
    EXPECT_EQ(FrequencyBand(), FrequencyBand(0, 0));
}

TEST(FrequencyBand, ValidOnlyBelowHalfTheHighestSampleRate)
{
    // Valid means 0 <= low < high < 2400. The row 300, 200 passes because its limits are swapped
    // first.
    const struct {
        FrequencyBand band;
        bool valid;
    } cases[] = {
        {{0, 2399}, true},  {{0, 2400}, false}, {{100, 100}, false},
        {{-1, 200}, false}, {{300, 200}, true}, {{2398, 2399}, true},
        {{0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.band.IsValid(), c.valid) << c.band.low << ".." << c.band.high;
}

TEST(FrequencyBandArray, AddUniqueKeepsEachBandOnce)
{
    CFrequencyBandArray bands;
    // The result is the band's index, so the swapped repeat returns 0 again and adds nothing.
    EXPECT_EQ(bands.AddUnique({200, 800}), 0);
    EXPECT_EQ(bands.GetSize(), 1);
    EXPECT_EQ(bands.AddUnique({800, 200}), 0);
    EXPECT_EQ(bands.GetSize(), 1);
    EXPECT_EQ(bands.AddUnique({300, 800}), 1);
    EXPECT_TRUE(bands.Contains({300, 800}));
    EXPECT_FALSE(bands.Contains({300, 801}));
    EXPECT_THROW(bands.GetAt(2), std::out_of_range);
}

TEST(FrequencyBandArray, SerialisesCountThenLittleEndianLimits)
{
    CFrequencyBandArray bands;
    bands.Add({200, 800});
    bands.Add({-1, 70000});
    const std::string bytes = bands.Serialize();
    // The length is given because the text contains zero bytes: 2 for the count plus 2 * 8 for the
    // limits.
    const std::string expected("\x02\x00"
                               "\xC8\x00\x00\x00\x20\x03\x00\x00"
                               "\xFF\xFF\xFF\xFF\x70\x11\x01\x00",
                               18);
    EXPECT_EQ(bytes, expected);

    CFrequencyBandArray copy;
    ASSERT_TRUE(copy.Deserialize(bytes));
    EXPECT_EQ(copy, bands);
    // One byte short, one byte too long, and a count cut in half.
    for (const std::string& damaged : {bytes.substr(0, 17), bytes + '\0', std::string("\x02")}) {
        EXPECT_FALSE(copy.Deserialize(damaged));
        EXPECT_EQ(copy, bands) << "a damaged record leaves the list as it was";
    }
}

} // namespace
