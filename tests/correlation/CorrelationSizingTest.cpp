/*
 * Pins down the arithmetic that sizes a correlation: the pipe's travel time in samples, the
 * transform length, and how many segments a recording gives, where they start and how many are
 * kept. The functions are pure, so tables of inputs and expected numbers suffice.
 */
#include "correlation/CorrelationSizing.h"

#include <gtest/gtest.h>

namespace {

TEST(CorrelationSizing, PipeTravelInWholeSamplesAndTransformLength)
{
    // The lag limit is length / velocity * rate with the fraction dropped: 10 / 1250 * 4800 = 38.4
    // gives 38. A zero or negative length or velocity gives no lags but still the smallest
    // transform.
    const struct {
        float length, velocity, rate;
        int lags, halfLength;
    } cases[] = {
        {100.0f, 1250.0f, 4800.0f, 384, 2048},    // not 383: formed in double in one go
        {1000.0f, 1250.0f, 4800.0f, 3840, 16384},
        {10.0f, 1250.0f, 4800.0f, 38, 2048},      // short pipes still get 2048
        {0.1f, 1250.0f, 4800.0f, 0, 2048},        // less than one sample of travel
        {100.0f, 0.0f, 4800.0f, 0, 2048},
        {-100.0f, 1250.0f, 4800.0f, 0, 2048},
        {100.0f, -1250.0f, 4800.0f, 0, 2048},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CorrelationSizing::LagLimit(c.length, c.velocity, c.rate), c.lags) << c.length;
        EXPECT_EQ(CorrelationSizing::FftHalfLength(c.length, c.velocity, c.rate), c.halfLength)
            << c.length << " at " << c.velocity;
    }
    // The travel here is 4.8e12 samples, far more than an int holds; zero reports that.
    EXPECT_EQ(CorrelationSizing::FftHalfLength(1e9f, 1.0f, 4800.0f), 0) << "no transform holds it";
}

TEST(CorrelationSizing, SegmentsOfFortyThousandSamples)
{
    // With an overlap, the step is one less than the whole samples left over: 25 percent of 2048
    // leaves 1536, so 1535. The count is then (40000 - 2048) / 1535 = 24, plus one. An overlap of
    // 10 has a step but yields no segments.
    const struct {
        int overlap, count, step;
    } cases[] = {{0, 19, 2048}, {50, 38, 1023}, {25, 25, 1535}, {75, 75, 511}, {10, 0, 1842}};
    for (const auto& c : cases) {
        EXPECT_EQ(CorrelationSizing::SegmentCount(40000, 2048, c.overlap), c.count) << c.overlap;
        EXPECT_EQ(CorrelationSizing::SegmentStep(2048, c.overlap), c.step) << c.overlap;
        // Without segments there is no last one to look at.
        if (c.count > 0) {
            const long long lastEnd = CorrelationSizing::SegmentStart(c.count - 1, 2048, c.overlap) + 2048;
            EXPECT_LE(lastEnd, 40000) << "the last segment lies inside the recording";
        }
    }
    EXPECT_EQ(CorrelationSizing::SegmentStart(24, 2048, 25), 24 * 1535);
    EXPECT_EQ(CorrelationSizing::SegmentStart(74, 2048, 75), 74 * 511);
}

TEST(CorrelationSizing, RecordingsShorterThanOneSegmentHoldNone)
{
    for (const int overlap : {0, 25, 50, 75}) {
        EXPECT_EQ(CorrelationSizing::SegmentCount(2047, 2048, overlap), 0) << overlap;
        EXPECT_EQ(CorrelationSizing::SegmentCount(0, 2048, overlap), 0) << overlap;
        EXPECT_EQ(CorrelationSizing::SegmentCount(2048, 2048, overlap), 1) << overlap;
    }
}

TEST(CorrelationSizing, ResolutionKeepsAllOrTwoOrThree)
{
    // Mode 0 keeps two segments, or three with weighting 5, but never more than exist; modes 1 and
    // 2 keep all 19.
    const struct {
        int count, mode, weighting, resolved;
    } cases[] = {
        {19, 1, 3, 19}, {19, 0, 3, 2}, {19, 0, 5, 3}, {19, 2, 5, 3},
        {1, 0, 5, 1},   {0, 0, 3, 0},
        {2, 0, 5, 2}, // only two segments exist: a third would read past the recording
    };
    for (const auto& c : cases)
        EXPECT_EQ(CorrelationSizing::ResolvedSegmentCount(c.count, c.mode, c.weighting), c.resolved)
            << c.count << " mode " << c.mode << " weighting " << c.weighting;
}

} // namespace
