/*
 * Checks how CNoiseEnergyCalc turns the spread of sample values into a calibrated noise energy. A
 * calculator is built from the calibration range and gain, a recording and, for bands, an optional
 * array of source values. CalcSegments and CalcBand return a status code and fill the same result
 * list, which a failed run leaves as it was. The samples are chosen so that mean and deviation are
 * known in advance, which lets the expected energies be worked out by hand.
 */
#include "correlation/NoiseEnergyCalc.h"

#include "common/WordTable.h"
#include "document/Recording.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

std::shared_ptr<const CRecording> RecordingOf(const std::vector<qint16>& samples, quint8 firstStageGain = 1)
{
    CRecordingParams params;
    params.recordingSamples = quint32(samples.size());
    params.firstStageGain = firstStageGain;
    return std::make_shared<const CRecording>(samples, params, CClockSyncRecord());
}

// 0, 2, 0, 2 ...: mean 1 and population deviation exactly 1 in every
// segment of even length.
std::vector<qint16> Alternating(int count)
{
    std::vector<qint16> samples(std::size_t(count), 0);
    for (std::size_t i = 1; i < samples.size(); i += 2)
        samples[i] = 2;
    return samples;
}

// Range 512 and gain 1 make K = 1, so a deviation s with G = 1 scales to
// s / 512 * 1000.
constexpr quint16 kRange = 512;
constexpr quint8 kGain = 1;

TEST(NoiseEnergyCalc, SegmentRunsCountTheSegmentsThatFitWhole)
{
    struct Case {
        quint16 size;
        quint16 overlap;
        int code;
        quint32 count;
    };
    // Segments start size - overlap samples apart, so the count is (40000 - size) / (size -
    // overlap) + 1, rounded down: 39500 / 250 + 1 = 159 for size 500 with overlap 250.
    const std::vector<Case> cases = {
        {500, 0, CNoiseEnergyCalc::kDone, 80},
        {500, 250, CNoiseEnergyCalc::kDone, 159},
        {40000, 0, CNoiseEnergyCalc::kDone, 1},
        {40001, 0, CNoiseEnergyCalc::kSegmentLongerThanRecording, 0},
        {0, 0, CNoiseEnergyCalc::kSegmentSizeZero, 0},
        {500, 500, CNoiseEnergyCalc::kOverlapNotSmallerThanSegment, 0},
        {500, 501, CNoiseEnergyCalc::kOverlapNotSmallerThanSegment, 0},
    };
    const auto recording = RecordingOf(Alternating(40000));
    for (const Case& c : cases) {
        // Each case needs a new calculator, because results of an earlier success would survive a
        // refusal and spoil the expected count of 0.
        CNoiseEnergyCalc calc(kRange, kGain, recording);
        EXPECT_EQ(calc.CalcSegments(c.size, c.overlap), c.code) << c.size << " " << c.overlap;
        EXPECT_EQ(calc.GetSegmentCount(), c.count) << c.size << " " << c.overlap;
        EXPECT_EQ(calc.GetResults().size(), std::size_t(c.count));
    }
}

TEST(NoiseEnergyCalc, AlternatingSamplesScaleToTheCalibratedValue)
{
    CNoiseEnergyCalc calc(kRange, kGain, RecordingOf(Alternating(1000)));
    EXPECT_EQ(calc.GetK(), 1.0f);
    ASSERT_EQ(calc.CalcSegments(500, 0), CNoiseEnergyCalc::kDone);
    ASSERT_EQ(calc.GetResults().size(), 2u);
    // 1 / 512 * 1000 = 1.953125. Both segments have the same spread, so the minimum is the same
    // number.
    EXPECT_FLOAT_EQ(calc.GetResults()[0], 1.953125f);
    EXPECT_FLOAT_EQ(calc.GetMinimum(), 1.953125f);
}

TEST(NoiseEnergyCalc, GainAndCalibrationScaleAsTheFormulaWrites)
{
    // 1000 * s * G / (R * C) = 1000 * 1 * 4 / (1000 * 2) = 2.
    CNoiseEnergyCalc calc(1000, 2, RecordingOf(Alternating(1000), 4));
    // K here is range * calibration gain / 512 = 1000 * 2 / 512. The recording gain of 4 does not
    // enter it, though it does scale the result.
    EXPECT_FLOAT_EQ(calc.GetK(), 1000.0f / 256.0f);
    ASSERT_EQ(calc.CalcSegments(1000, 0), CNoiseEnergyCalc::kDone);
    EXPECT_FLOAT_EQ(calc.GetResults()[0], 2.0f);
}

TEST(NoiseEnergyCalc, EqualSamplesGiveZero)
{
    CNoiseEnergyCalc calc(kRange, kGain, RecordingOf(std::vector<qint16>(2000, -300)));
    // Segments start every 400 samples, so 2000 samples hold four, and the samples after index
    // 1699 are left over.
    ASSERT_EQ(calc.CalcSegments(500, 100), CNoiseEnergyCalc::kDone);
    for (const float value : calc.GetResults())
        EXPECT_EQ(value, 0.0f);
}

TEST(NoiseEnergyCalc, MissingCalibrationGivesCodeFourForSegmentsAndBands)
{
    struct Case {
        const char* name;
        quint16 range;
        quint8 gain;
        quint8 firstStageGain;
    };
    // Any one of the three factors being 0 is enough to make K 0. Segment size and band are valid
    // in these cases, so the code can only come from the calibration.
    const std::vector<Case> cases = {
        {"calibration gain 0", 512, 0, 1},
        {"first stage gain 0", 512, 1, 0},
        {"calibration range 0", 0, 1, 1},
    };
    for (const Case& c : cases) {
        CNoiseEnergyCalc calc(c.range, c.gain, RecordingOf(Alternating(4000), c.firstStageGain));
        EXPECT_EQ(calc.GetK(), 0.0f) << c.name;
        EXPECT_EQ(calc.CalcSegments(500, 0), CNoiseEnergyCalc::kNoCalibration) << c.name;
        EXPECT_EQ(calc.CalcBand(FrequencyBand(100, 200)), CNoiseEnergyCalc::kNoCalibration) << c.name;
        EXPECT_TRUE(calc.GetResults().empty()) << c.name;
    }
}

TEST(NoiseEnergyCalc, FailedRunKeepsThePreviousResults)
{
    CNoiseEnergyCalc calc(kRange, kGain, RecordingOf(Alternating(1000)));
    ASSERT_EQ(calc.CalcSegments(500, 0), CNoiseEnergyCalc::kDone);
    // Both kinds of failure leave the two earlier results in place, so a caller has to look at the
    // returned code; the list alone does not tell whether the last run worked.
    EXPECT_EQ(calc.CalcSegments(0, 0), CNoiseEnergyCalc::kSegmentSizeZero);
    EXPECT_EQ(calc.CalcBand(FrequencyBand(500, 500)), CNoiseEnergyCalc::kInvalidBand);
    EXPECT_EQ(calc.GetResults().size(), 2u);
}

TEST(NoiseEnergyCalc, BandsMapHertzOntoTheSourceValues)
{
    // The value just past the band's last index is an outlier that would
    // change the spread if it were read.
    std::vector<float> source(2048, 0.0f);
    for (std::size_t i = 1; i < source.size(); i += 2)
        source[i] = 2.0f;
    // One such value among 2048 would lift the deviation from about 1 to about 22000.
    source[2047] = 1.0e6f;
    // The recording has only ten samples, so the wide band can succeed only by reading the source
    // array.
    const auto recording = RecordingOf(Alternating(10));

    struct Case {
        FrequencyBand band;
        int code;
        float value;
    };
    // On a scale where 2048 values cover 2400 Hz, 2399 Hz falls at 2047.1. 6 Hz falls at 5.12 and
    // 7 Hz at 5.97, so both cut to index 5 and the band has no spread: it succeeds with 0.
    const std::vector<Case> cases = {
        // Indices 0 ... 2046: 1024 zeros and 1023 twos, whose population
        // deviation is 2 * sqrt(1023 * 1024) / 2047.
        {FrequencyBand(0, 2399), CNoiseEnergyCalc::kDone, float(2.0 * std::sqrt(1023.0 * 1024.0) / 2047.0 / 512.0 * 1000.0)},
        {FrequencyBand(6, 7), CNoiseEnergyCalc::kDone, 0.0f},
        {FrequencyBand(0, 2400), CNoiseEnergyCalc::kInvalidBand, 0.0f},
        {FrequencyBand(500, 500), CNoiseEnergyCalc::kInvalidBand, 0.0f},
    };
    for (const Case& c : cases) {
        CNoiseEnergyCalc calc(kRange, kGain, recording, &source);
        EXPECT_EQ(calc.CalcBand(c.band), c.code) << c.band.low << "-" << c.band.high;
        if (c.code == CNoiseEnergyCalc::kDone) {
            ASSERT_EQ(calc.GetResults().size(), 1u);
            EXPECT_NEAR(calc.GetResults()[0], c.value, 1e-5f) << c.band.low << "-" << c.band.high;
            // A band run leaves one result but a segment count of 0, so the two numbers must not
            // be taken for each other.
            EXPECT_EQ(calc.GetSegmentCount(), 0u);
        }
    }
}

TEST(NoiseEnergyCalc, BandsReachingPastTheValuesAreRefused)
{
    // No source array is given, so the band is measured against the recording's 1000 values. On
    // the scale above, 2000 Hz falls near index 1706 and 1000 Hz near 853.
    CNoiseEnergyCalc calc(kRange, kGain, RecordingOf(Alternating(1000)));
    EXPECT_EQ(calc.CalcBand(FrequencyBand(0, 2000)), CNoiseEnergyCalc::kInvalidBand);
    EXPECT_EQ(calc.CalcBand(FrequencyBand(0, 1000)), CNoiseEnergyCalc::kDone);
}

TEST(NoiseEnergyCalc, MeanAndDeviationOfEmptyRangesAreZero)
{
    CNoiseEnergyCalc calc(kRange, kGain, RecordingOf(Alternating(10)));
    EXPECT_EQ(calc.Mean(5, 5), 0.0);
    EXPECT_EQ(calc.Deviation(6, 5, 1.0f), 0.0);
    // The end index is exclusive: (0 + 2 + 0 + 2) / 4 = 1, whereas a fifth value would give 0.8.
    // Deviation takes the mean as its third argument.
    EXPECT_DOUBLE_EQ(calc.Mean(0, 4), 1.0);
    EXPECT_DOUBLE_EQ(calc.Deviation(0, 4, 1.0f), 1.0);
}

TEST(NoiseEnergyCalc, MinimumOfNoResultsIsTheLargestFloat)
{
    CNoiseEnergyCalc calc(kRange, kGain, RecordingOf(Alternating(10)));
    // Code that displays the minimum should check for results first, or it will show this number.
    EXPECT_EQ(calc.GetMinimum(), std::numeric_limits<float>::max());
    EXPECT_EQ(calc.GetMinimum(), 3.4028235e38f);
}

TEST(NoiseEnergyCalc, FailureTextsStartWithTheHeadingLineFeedAndCarriageReturn)
{
    CWordTable words;
    words.Load({{"none", 0, 700}});
    words.SetString(663, "Cannot calculate");
    words.SetString(664, "Segment longer than %u samples");
    words.SetString(665, "Segment size is 0");
    words.SetString(666, "Overlap too large");
    words.SetString(667, "No calibration");
    CNoiseEnergyCalc calc(kRange, kGain, RecordingOf(Alternating(1234)));

    // Codes 1 to 4 pick words 664 to 667, and other codes give the heading alone. Only the text
    // for code 1 takes a number, the recording's sample count.
    const std::vector<std::pair<int, QByteArray>> cases = {
        {1, "Cannot calculate\n\rSegment longer than 1234 samples"},
        {2, "Cannot calculate\n\rSegment size is 0"},
        {3, "Cannot calculate\n\rOverlap too large"},
        {4, "Cannot calculate\n\rNo calibration"},
        {5, "Cannot calculate\n\r"},
        {0, "Cannot calculate\n\r"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(calc.GetFailureText(code, words), text) << code;
}

}
