/*
 * Tests the correlator of two leak recordings from two sides. Most of the tests build parameters,
 * feed a synthetic pair with a known delay through PrepareSegments, ComputeSpectra and FindPeaks
 * in that order, and compare the outcome with independent arithmetic. The later ones call the
 * static peak picking, attenuation and confidence functions directly on small hand-made curves.
 * What the getters hold depends on the stage reached: the cross spectrum becomes the correlation
 * function in FindPeaks, and the auto spectra are emptied there. Synthetic pairs are cached and
 * shared between tests, and one test changes the thread count of the shared pool.
 */
#include "correlation/CorrelationHost.h"
#include "correlation/CorrelationSizing.h"
#include "correlation/CorrelationThreadPool.h"
#include "correlation/CrossCorrelator.h"

#include "SyntheticPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <future>
#include <map>
#include <tuple>

namespace {

// A 100 m pipe at 1250 m/s sampled at 4800 Hz: 384 samples of travel, N = 2048.
constexpr float kLength = 100.0f;
constexpr float kVelocity = 1250.0f;
constexpr float kRate = 4800.0f;
constexpr int kLags = 384;
constexpr int kHalfLength = 2048;
constexpr int kSampleCount = 48000; // ten seconds
// With 2N = 4096 points at 4800 Hz a bin is 1.171875 Hz wide, so 300 Hz falls on bin 256 and 1500
// Hz on bin 1280.
const FrequencyBand kLeakBand(300, 1500);

// Derives the sizes the way a run does, so that a test only names what it varies. The sample count
// affects nothing but the segment count: a test may pass fewer samples than the recordings hold,
// and then only their beginning is used. Options not set here, such as mid-peak suppression and
// attenuation, keep their defaults.
CorrelationParameters ParametersFor(int sampleCount, int overlap, int windowType, int weighting,
                                    int mode = 1)
{
    CorrelationParameters parameters;
    parameters.fftHalfLength = CorrelationSizing::FftHalfLength(kLength, kVelocity, kRate);
    // Needs the transform size set just above. For 48000 samples, N = 2048 and 50 % overlap,
    // segments start every 1024 samples: (48000 - 2048) / 1024 = 44.875, so 45 whole segments fit.
    const int segments = CorrelationSizing::SegmentCount(sampleCount, parameters.fftHalfLength, overlap);
    parameters.segmentCount = CorrelationSizing::ResolvedSegmentCount(segments, mode, weighting);
    parameters.overlap = overlap;
    parameters.windowType = windowType;
    parameters.weighting = weighting;
    parameters.sampleRate = kRate;
    parameters.pipeLength = kLength;
    parameters.soundVelocity = kVelocity;
    return parameters;
}

// Makes each pair once and hands out a reference to the cached one. The reference stays valid
// while later calls add pairs, because a std::map does not move its elements on insertion. A test
// that wants to alter a recording must take a copy, or every later test with the same key would
// see the change.
const SyntheticPair& PairFor(int delay, double noiseToSignal)
{
    // The noise ratio is part of the key and is compared exactly, so the same literal must be used
    // to hit the same entry. The seed depends on the delay alone: -53 gives 1234 + 947 = 2181, for
    // quiet and noisy pairs alike.
    static std::map<std::pair<int, double>, SyntheticPair> pairs;
    auto& pair = pairs[{delay, noiseToSignal}];
    if (pair.recording1.empty())
        pair = MakeDelayedPair(kSampleCount, delay, noiseToSignal, 1234u + unsigned(delay + 1000));
    return pair;
}

// Runs every stage; each must succeed.
CCrossCorrelator Correlated(const CorrelationParameters& parameters, const SyntheticPair& pair,
                            const PeakSettings& settings = {}, FrequencyBand band = kLeakBand)
{
    // No host is attached, so these runs have nobody to report progress to or to stop them.
    CCrossCorrelator correlator(parameters, nullptr);
    correlator.SetBand(band);
    // EXPECT rather than ASSERT, because the fatal macros return without a value and so compile
    // only in functions returning void. A failed stage is reported, yet the correlator still comes
    // back, which is why callers check that there are peaks before reading the first.
    EXPECT_TRUE(correlator.PrepareSegments(pair.recording1, pair.recording2));
    EXPECT_TRUE(correlator.ComputeSpectra());
    EXPECT_TRUE(correlator.FindPeaks(settings));
    return correlator;
}

// The curve runs over lags +K ... +1, -1 ... -K.
int ElementOfLag(int lags, int delay)
{
    // With 384 lags, delay 37 is element 347, +1 is 383, -1 is 384 and -53 is 436. The curve has
    // no element for lag 0, so the delay passed in must not be zero.
    return delay > 0 ? lags - delay : lags - 1 - delay;
}

// ---------------------------------------------------------------------------
// Synthetic leaks: the strongest peak lands on the delay for every weighting
// and window, with clean and with noisy loggers.

using LeakCase = std::tuple<int /*weighting*/, int /*window*/, double /*noiseToSignal*/>;

// Each combination of six weightings, four window types and two noise ratios is a test of its own,
// 48 in all, and each runs both delays.
class LeakOnKnownDelay : public testing::TestWithParam<LeakCase> {};

TEST_P(LeakOnKnownDelay, StrongestPeakIsAtTheDelayAndPlacedByThePositionFormula)
{
    const auto [weighting, window, noise] = GetParam();
    // One delay for each half of the curve, since the two halves are indexed differently and
    // weighting 2 treats them differently. Delay 37 is element 347, placed at 100 * 347 / 768 =
    // 45.18 m; delay -53 is element 436, at 56.77 m.
    for (const int delay : {37, -53}) {
        SCOPED_TRACE(testing::Message() << "delay " << delay);
        auto correlator =
            Correlated(ParametersFor(kSampleCount, 50, window, weighting), PairFor(delay, noise));
        ASSERT_EQ(correlator.GetCorrelationCurve().size(), std::size_t(2 * kLags));
        ASSERT_FALSE(correlator.GetPeaks().empty());
        const CorrelationPeak& peak = correlator.GetPeaks().front();
        const int element = ElementOfLag(kLags, delay);
        EXPECT_EQ(peak.index, element);
        EXPECT_EQ(correlator.LagOfCurveElement(peak.index), delay);
        EXPECT_FLOAT_EQ(peak.position, float(double(kLength) * element / (2 * kLags)));
        EXPECT_GT(correlator.GetPeakConfidence(0), 0.0f);
    }
}

// 0.1: loggers' own noise a tenth of the leak noise; 1.5: half again as loud
// as the leak (-3.5 dB), where only averaging over segments finds it.
INSTANTIATE_TEST_SUITE_P(EveryWeightingAndWindow, LeakOnKnownDelay,
                         testing::Combine(testing::Range(0, 6), testing::Range(0, 4),
                                          testing::Values(0.1, 1.5)));

// ---------------------------------------------------------------------------
// Spectra

// The spectra as defined: every segment transformed over 2N complex points,
// the band masked segment by segment, then summed and averaged.
struct ReferenceSpectra {
    std::vector<double> autoSpectrum1, autoSpectrum2;
    std::vector<std::complex<double>> crossSpectrum;
};

// Slow but plain computation used as the yardstick for ComputeSpectra. Each segment has its mean
// removed, is windowed, padded with zeros to twice its length and transformed; the products of the
// kept bins are then averaged in double precision. It shares the window weights, segment starts
// and transform with the tested class, so an error in those would not show up here.
ReferenceSpectra DirectSpectra(const CorrelationParameters& parameters, const SyntheticPair& pair,
                               FrequencyBand band)
{
    const int n = parameters.fftHalfLength, length = 2 * n;
    const auto weights = CCrossCorrelator::WindowWeights(parameters.windowType, n);
    // Truncation towards zero decides which bin an edge falls on. The band 1000 to 1001 Hz gives
    // 853.33 and 854.19, hence bins 853 and 854, and as the upper edge is excluded a single bin
    // remains in the lower half.
    const int lowBin = int(band.low * length / parameters.sampleRate);
    const int highBin = int(band.high * length / parameters.sampleRate);
    ReferenceSpectra sums{std::vector<double>(std::size_t(length)),
                          std::vector<double>(std::size_t(length)),
                          std::vector<std::complex<double>>(std::size_t(length))};
    const CFftBase fft;
    for (int s = 0; s < parameters.segmentCount; ++s) {
        const long long start = CorrelationSizing::SegmentStart(s, n, parameters.overlap);
        std::vector<CComplexValue> segments[2];
        for (int r = 0; r < 2; ++r) {
            const auto& recording = r == 0 ? pair.recording1 : pair.recording2;
            // Only the first half gets samples below; the second stays zero. That padding keeps
            // the circular correlation of two segments from wrapping one end onto the other within
            // the lags of interest.
            segments[r].assign(std::size_t(length), CComplexValue());
            // The mean is taken per segment and before windowing. Removed after the window, or
            // over the whole recording, it would leave a different residue in the lowest bins,
            // which the band starting at 0 Hz compares.
            double mean = 0.0;
            for (int i = 0; i < n; ++i)
                mean += recording[std::size_t(start + i)];
            mean /= n;
            for (int i = 0; i < n; ++i) {
                const double value = recording[std::size_t(start + i)] - mean;
                // An empty weight vector is how WindowWeights says there is no window, so it must
                // be tested before it is indexed.
                segments[r][std::size_t(i)].re = float(weights.empty() ? value : value * weights[std::size_t(i)]);
            }
            EXPECT_TRUE(fft.FFT(segments[r], -1, 1.0f / float(length), n));
        }
        for (int k = 0; k < length; ++k) {
            // Drops what lies below the band at both ends of the spectrum and the stretch between
            // its two halves. For 300 to 1500 Hz the kept bins are 256 to 1279 and 2816 to 3839.
            // With a lower edge of 0 the first two conditions never hold, so bin 0 stays.
            if (k < lowBin || k >= length - lowBin || (k >= highBin && k < length - highBin))
                continue;
            const std::complex<double> x(segments[0][std::size_t(k)].re, segments[0][std::size_t(k)].im);
            const std::complex<double> y(segments[1][std::size_t(k)].re, segments[1][std::size_t(k)].im);
            sums.autoSpectrum1[std::size_t(k)] += std::norm(x) / parameters.segmentCount;
            sums.autoSpectrum2[std::size_t(k)] += std::norm(y) / parameters.segmentCount;
            // The first recording is the conjugated one. Swapping the two would conjugate the sum
            // and turn every delay into its negative.
            sums.crossSpectrum[std::size_t(k)] += std::conj(x) * y / double(parameters.segmentCount);
        }
    }
    return sums;
}

// Checks that the band can be applied after the segments have been prepared and summed, with the
// same result as masking each segment on its own.
TEST(CrossCorrelator, SharedSumsMaskedPerBandEqualTheSegmentBySegmentDefinition)
{
    const SyntheticPair& pair = PairFor(37, 0.5);
    for (const int overlap : {0, 25, 75}) {
        // Ties a window to each overlap to save runs: 0, 25 and 75 % use window types 0, 1 and 3.
        // The 20000 samples only lower the segment count; the recordings are still the full ones.
        const auto parameters = ParametersFor(20000, overlap, overlap / 25 % 4, 0);
        CCrossCorrelator prepared(parameters, nullptr);
        ASSERT_TRUE(prepared.PrepareSegments(pair.recording1, pair.recording2));
        for (const FrequencyBand band : {FrequencyBand(300, 1500), FrequencyBand(0, 2399),
                                         FrequencyBand(1000, 1001)}) {
            // PrepareSegments ran once, before any band was set. Each copy must therefore carry
            // the prepared state, and computing one band must leave the original untouched for the
            // next.
            CCrossCorrelator correlator = prepared; // one copy per band, as a run makes them
            correlator.SetBand(band);
            ASSERT_TRUE(correlator.ComputeSpectra());
            const auto expected = DirectSpectra(parameters, pair, band);
            double largest = 0.0;
            for (const double value : expected.autoSpectrum1)
                largest = std::max(largest, value);
            // Float transforms of 4096 points: a few float epsilons per stage
            // relative to the largest bin.
            const double tolerance = 2e-5 * largest;
            for (std::size_t k = 0; k < expected.crossSpectrum.size(); ++k) {
                const CComplexValue cross = correlator.GetCrossSpectrum()[k];
                ASSERT_NEAR(correlator.GetAutoSpectrum1()[k], expected.autoSpectrum1[k], tolerance) << k;
                ASSERT_NEAR(correlator.GetAutoSpectrum2()[k], expected.autoSpectrum2[k], tolerance) << k;
                ASSERT_NEAR(cross.re, expected.crossSpectrum[k].real(), tolerance) << k;
                ASSERT_NEAR(cross.im, expected.crossSpectrum[k].imag(), tolerance) << k;
                // A bin the band drops is exactly zero, not merely small.
                if (expected.autoSpectrum1[k] == 0.0) {
                    ASSERT_EQ(correlator.GetAutoSpectrum1()[k], 0.0f) << k;
                }
            }
        }
    }
}

// The segments are summed in fixed groups, each in segment order, and the
// groups' sums in group order, however the groups are shared out, so the
// thread count changes no bit of any result; nor does a run made as a job on
// the pool's only thread, which makes one group at a time.
TEST(CrossCorrelator, ResultsDoNotDependOnTheNumberOfThreads)
{
    const SyntheticPair& pair = PairFor(-53, 0.7);
    const auto parameters = ParametersFor(kSampleCount, 50, 3, 5);
    // Flattens the results that remain after FindPeaks into one list of floats. The auto spectra
    // are left out because they are empty by then.
    const auto bitsOf = [](const CCrossCorrelator& correlator) {
        std::vector<float> bits;
        for (const CComplexValue& value : correlator.GetCrossSpectrum())
            bits.insert(bits.end(), {value.re, value.im});
        for (const auto* array : {&correlator.GetCoherence(), &correlator.GetCorrelationCurve(),
                                  &correlator.GetDisplaySpectrum1(), &correlator.GetDisplaySpectrum2()})
            bits.insert(bits.end(), array->begin(), array->end());
        return bits;
    };
    std::vector<std::vector<float>> results;
    for (const int threads : {1, 3, 8}) {
        CCorrelationThreadPool::SetSharedThreadCount(threads);
        results.push_back(bitsOf(Correlated(parameters, pair)));
    }
    CCorrelationThreadPool::SetSharedThreadCount(1);
    std::promise<std::vector<float>> asJob;
    // The job captures locals by reference. The get() on the future below waits until it has
    // finished with them, so that wait must come before anything here goes out of scope.
    ASSERT_TRUE(CCorrelationThreadPool::Shared().Post(
        [&] { asJob.set_value(bitsOf(Correlated(parameters, pair))); }));
    results.push_back(asJob.get_future().get());
    CCorrelationThreadPool::SetSharedThreadCount(0);
    ASSERT_GT(parameters.segmentCount, 16) << "groups of several segments";
    for (std::size_t i = 1; i < results.size(); ++i) {
        ASSERT_EQ(results[i].size(), results[0].size());
        // Compares bytes, not values, so even 0.0 against -0.0 would count as a difference. The
        // sizes are asserted first, as memcmp reads the length of the first result from both.
        EXPECT_EQ(std::memcmp(results[i].data(), results[0].data(), results[0].size() * sizeof(float)), 0) << i;
    }
}

TEST(CrossCorrelator, BandKeepsItsBinsAndTheirMirrorImages)
{
    const SyntheticPair& pair = PairFor(0, 1.0); // white noise: every bin carries power
    CCrossCorrelator correlator(ParametersFor(kSampleCount, 0, 0, 0), nullptr);
    correlator.SetBand({500, 1000});
    ASSERT_TRUE(correlator.PrepareSegments(pair.recording1, pair.recording2));
    ASSERT_TRUE(correlator.ComputeSpectra());
    const auto& spectrum = correlator.GetAutoSpectrum1();
    ASSERT_EQ(spectrum.size(), std::size_t(2 * kHalfLength));
    for (int k = 0; k < 2 * kHalfLength; ++k) {
        // 500 Hz is 426.67 and 1000 Hz is 853.33, truncated to bins 426 and 853. The upper edge is
        // excluded, giving 426 to 852; the other range runs from 4096 - 853 = 3243 up to 4096 -
        // 426 - 1 = 3669.
        const bool kept = (k >= 426 && k <= 852) || (k >= 3243 && k <= 3669);
        EXPECT_EQ(spectrum[std::size_t(k)] != 0.0f, kept) << k;
    }
}

TEST(CrossCorrelator, IdenticalRecordingsGiveEqualRealSpectraAndUnitCoherence)
{
    // A copy, not a reference, since the next line overwrites the second recording and the cached
    // pair must keep its own.
    SyntheticPair pair = PairFor(0, 1.0);
    pair.recording2 = pair.recording1;
    CCrossCorrelator correlator(ParametersFor(kSampleCount, 50, 1, 0), nullptr);
    correlator.SetBand({0, 2399});
    ASSERT_TRUE(correlator.PrepareSegments(pair.recording1, pair.recording2));
    ASSERT_TRUE(correlator.ComputeSpectra());
    int nonZero = 0;
    for (std::size_t k = 0; k < correlator.GetCrossSpectrum().size(); ++k) {
        const float gxx = correlator.GetAutoSpectrum1()[k];
        const CComplexValue gxy = correlator.GetCrossSpectrum()[k];
        EXPECT_EQ(correlator.GetAutoSpectrum2()[k], gxx);
        // The same products summed the same way: equal to float rounding.
        EXPECT_NEAR(gxy.re, gxx, 1e-6 * gxx) << k;
        // Exactly zero is a fair demand: the imaginary part of conj(x) * x is re * im - im * re,
        // two equal products that cancel in each segment before anything is summed.
        EXPECT_EQ(gxy.im, 0.0f) << k;
        if (gxx != 0.0f) {
            ++nonZero;
            EXPECT_NEAR(correlator.GetCoherence()[k], 1.0f, 1e-5f) << k;
        }
    }
    // Guards against passing on an empty spectrum. The band 0 to 2399 Hz ends at bin 2047, so 2047
    // bins are kept in each half, 4094 of the 4096.
    EXPECT_GT(nonZero, 4000);
}

TEST(CrossCorrelator, WindowsAtTheirEnds)
{
    const int n = kHalfLength;
    const double twoPi = 6.28318530717958;
    EXPECT_TRUE(CCrossCorrelator::WindowWeights(0, n).empty());
    EXPECT_TRUE(CCrossCorrelator::WindowWeights(7, n).empty()) << "unknown types mean no window";
    const auto blackman = CCrossCorrelator::WindowWeights(1, n);
    const auto hamming = CCrossCorrelator::WindowWeights(2, n);
    const auto hann = CCrossCorrelator::WindowWeights(3, n);
    EXPECT_NEAR(blackman.front(), 0.0f, 1e-7f);
    EXPECT_NEAR(blackman.back(), 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(hamming.front(), 0.08f);
    // The window is laid over n + 2 points and its two zero ends are skipped, so the first weight
    // is sin²(pi / 2049), about 2.35e-6. Blackman and Hamming start on their true end points
    // instead: 0.42 - 0.5 + 0.08 = 0 and 0.54 - 0.46 = 0.08.
    EXPECT_FLOAT_EQ(hann.front(), float(0.5 - 0.5 * std::cos(twoPi / (n + 1))));
    EXPECT_GT(hann.front(), 0.0f) << "Hann leaves out its zero end points";
    EXPECT_FLOAT_EQ(hann.back(), hann.front());
}

// Each weighting, bin by bin, against the unweighted spectra of the same run.
TEST(CrossCorrelator, WeightingsFollowTheirDefinitionsBinByBin)
{
    const SyntheticPair& pair = PairFor(37, 1.0);
    CCrossCorrelator plain(ParametersFor(kSampleCount, 50, 3, 0), nullptr);
    plain.SetBand(kLeakBand);
    ASSERT_TRUE(plain.PrepareSegments(pair.recording1, pair.recording2));
    ASSERT_TRUE(plain.ComputeSpectra());
    using Complex = std::complex<double>;
    for (int weighting = 1; weighting <= 5; ++weighting) {
        SCOPED_TRACE(testing::Message() << "weighting " << weighting);
        // Differs from the plain run in the weighting alone. ParametersFor also passes the
        // weighting on when it resolves the segment count, so comparing bin by bin makes sense
        // only while both runs average the same number of segments.
        CCrossCorrelator weighted(ParametersFor(kSampleCount, 50, 3, weighting), nullptr);
        weighted.SetBand(kLeakBand);
        ASSERT_TRUE(weighted.PrepareSegments(pair.recording1, pair.recording2));
        ASSERT_TRUE(weighted.ComputeSpectra());
        // Only the weighting that correlates both ways has a reverse function.
        ASSERT_EQ(weighted.GetReverseCrossSpectrum().size(), weighting == 2 ? plain.GetCrossSpectrum().size() : 0u);
        for (std::size_t k = 0; k < plain.GetCrossSpectrum().size(); ++k) {
            const Complex gxy(plain.GetCrossSpectrum()[k].re, plain.GetCrossSpectrum()[k].im);
            const double gxx = plain.GetAutoSpectrum1()[k], gyy = plain.GetAutoSpectrum2()[k];
            const double coherence = plain.GetCoherence()[k];
            Complex expected = 0.0, expectedReverse = 0.0;
            // A bin without power in either recording, or without a cross term, is expected to be
            // zero under every weighting, which avoids dividing by zero. This covers the bins
            // outside the band.
            if (gxx != 0.0 && gyy != 0.0 && std::abs(gxy) != 0.0) {
                switch (weighting) {
                // Weighting 2 is weighting 1 plus a second function seen from the other recording,
                // divided by that recording's own power; hence the fall through to the shared
                // forward part.
                case 2: expectedReverse = std::conj(gxy) / gyy; [[fallthrough]];
                case 1: expected = gxy / gxx; break;
                case 3: expected = gxy / std::sqrt(gxx * gyy); break;
                case 4: expected = gxy / std::abs(gxy); break;
                // The phase is kept and the magnitude becomes C / (1 - C): a coherence of 0.5
                // gives 1, and 0.8 gives 4. At 1 the quotient has no finite value, so the bin is
                // set to zero.
                case 5: expected = coherence < 1.0 ? gxy * coherence / ((1.0 - coherence) * std::abs(gxy)) : 0.0; break;
                }
            }
            const CComplexValue actual = weighted.GetCrossSpectrum()[k];
            // Rounded once more than the inputs: relative float rounding.
            const double tolerance = 1e-6 * std::abs(expected) + 1e-30;
            ASSERT_NEAR(actual.re, expected.real(), tolerance) << k;
            ASSERT_NEAR(actual.im, expected.imag(), tolerance) << k;
            const CComplexValue reverse = weighting == 2 ? weighted.GetReverseCrossSpectrum()[k] : CComplexValue();
            ASSERT_NEAR(reverse.re, expectedReverse.real(), 1e-6 * std::abs(expectedReverse) + 1e-30) << k;
            ASSERT_NEAR(reverse.im, expectedReverse.imag(), 1e-6 * std::abs(expectedReverse) + 1e-30) << k;
        }
    }
}

// With a single segment |Gxy|² equals Gxx * Gyy, so rounding alone decides on which side of 1 a
// coherence lands. One float step below 1 still gives a finite weight of about 1.7e7, while 1 and
// above must give zero. The count at the end makes sure the second case really occurred.
TEST(CrossCorrelator, CoherenceOfOneOrMoreZeroesTheBinInsteadOfDividingByZero)
{
    // One segment: every bin's coherence is 1 up to rounding.
    const SyntheticPair& pair = PairFor(37, 1.0);
    const auto parameters = ParametersFor(kHalfLength, 0, 0, 5);
    ASSERT_EQ(parameters.segmentCount, 1);
    CCrossCorrelator correlator(parameters, nullptr);
    correlator.SetBand(kLeakBand);
    ASSERT_TRUE(correlator.PrepareSegments(pair.recording1, pair.recording2));
    ASSERT_TRUE(correlator.ComputeSpectra());
    int reachingOne = 0;
    for (std::size_t k = 0; k < correlator.GetCrossSpectrum().size(); ++k) {
        const CComplexValue cross = correlator.GetCrossSpectrum()[k];
        ASSERT_TRUE(std::isfinite(cross.re) && std::isfinite(cross.im)) << k;
        if (correlator.GetCoherence()[k] >= 1.0f) {
            ++reachingOne;
            EXPECT_EQ(cross.re, 0.0f) << k;
            EXPECT_EQ(cross.im, 0.0f) << k;
        }
    }
    EXPECT_GT(reachingOne, 0);
    EXPECT_TRUE(correlator.FindPeaks({}));
}

// ---------------------------------------------------------------------------
// Peak stage on real correlations

TEST(CrossCorrelator, CurveOfOneHundredMetresAndItsPositions)
{
    const auto correlator = Correlated(ParametersFor(kSampleCount, 0, 0, 3), PairFor(-1, 0.1));
    EXPECT_EQ(correlator.GetCorrelationCurve().size(), 768u);
    EXPECT_EQ(correlator.GetPeaks().front().index, 384) << "lag -1 is element 384";
    EXPECT_FLOAT_EQ(correlator.GetPeaks().front().position, 50.0f);
    EXPECT_EQ(correlator.PositionOfCurveElement(0), 0.0f);
    const std::pair<int, int> lags[] = {{0, 384}, {383, 1}, {384, -1}, {767, -384}};
    for (const auto& [element, lag] : lags)
        EXPECT_EQ(correlator.LagOfCurveElement(element), lag) << element;
    // The curve is |correlation| read at those lags.
    const auto& function = correlator.GetCrossSpectrum();
    // After FindPeaks this getter returns the correlation function, with negative lags wrapped to
    // the end. Element 0 is lag 384 at index 384, element 384 is lag -1 at index 4095, and element
    // 767 is lag -384 at index 3712. Index 0, lag 0, is not on the curve.
    EXPECT_EQ(correlator.GetCorrelationCurve()[0], std::fabs(function[384].re));
    EXPECT_EQ(correlator.GetCorrelationCurve()[384], std::fabs(function[4095].re));
    EXPECT_EQ(correlator.GetCorrelationCurve()[767], std::fabs(function[4096 - 384].re));
    EXPECT_EQ(correlator.GetDisplaySpectrum1().size(), std::size_t(kHalfLength));
    EXPECT_TRUE(correlator.GetAutoSpectrum1().empty()) << "released once peaks are found";
}

TEST(CrossCorrelator, MidPeakSuppressionQuartersLagsAroundZero)
{
    auto parameters = ParametersFor(kSampleCount, 50, 0, 3);
    const auto plain = Correlated(parameters, PairFor(37, 0.5));
    parameters.midPeakSuppression = true;
    const auto suppressed = Correlated(parameters, PairFor(37, 0.5));
    // 4800 Hz * 0.01 s * 0.5: lags -24 ... +24. Quartering is exact in floats.
    const int length = 2 * kHalfLength;
    for (int m = 0; m < length; ++m) {
        // The upper half of the function holds the negative lags: index 4095 is -1 and 4072 is
        // -24. The quartered stretch is therefore split into 0 to 24 and 4072 to 4095, 49 values
        // together.
        const int lag = m < kHalfLength ? m : m - length;
        const float factor = std::abs(lag) <= 24 ? 0.25f : 1.0f;
        ASSERT_EQ(suppressed.GetCrossSpectrum()[std::size_t(m)].re,
                  plain.GetCrossSpectrum()[std::size_t(m)].re * factor) << m;
    }
}

TEST(CrossCorrelator, AttenuationQuartersAroundTheStrongestPeaks)
{
    auto parameters = ParametersFor(kSampleCount, 50, 0, 3);
    const auto plain = Correlated(parameters, PairFor(37, 0.1));
    parameters.attenuationCount = 1;
    const auto attenuated = Correlated(parameters, PairFor(37, 0.1));
    const int peak = plain.GetPeaks().front().index;
    // "Normal Peak Width (secs)" 0.01 at 4800 Hz: 48 elements either side.
    for (int j = 0; j < 2 * kLags; ++j) {
        // The range includes its lower end but not its upper one. Around the peak at element 347
        // it covers 299 to 394, which is 96 elements.
        const float factor = j >= peak - 48 && j < peak + 48 ? 0.25f : 1.0f;
        ASSERT_EQ(attenuated.GetCorrelationCurve()[std::size_t(j)],
                  plain.GetCorrelationCurve()[std::size_t(j)] * factor) << j;
    }
}

TEST(CrossCorrelator, DelayFrequencyAndVelocityOfTheResult)
{
    const auto correlator = Correlated(ParametersFor(kSampleCount, 50, 0, 3), PairFor(37, 0.1));
    float seconds = -1.0f;
    // The second argument selects how the index is read: 0 as a curve element, 1 as an offset from
    // N, 2 as a distance below N. So 347 gives lag 37 or 7.71 ms, 2058 gives 10 samples, and 5
    // gives 2043 samples or 0.426 s.
    ASSERT_TRUE(correlator.GetDelay(kLags - 37, 0, seconds));
    EXPECT_FLOAT_EQ(seconds, 37.0f / kRate);
    ASSERT_TRUE(correlator.GetDelay(kHalfLength + 10, 1, seconds));
    EXPECT_FLOAT_EQ(seconds, 10.0f / kRate);
    ASSERT_TRUE(correlator.GetDelay(5, 2, seconds));
    EXPECT_FLOAT_EQ(seconds, float((kHalfLength - 5) / double(kRate)));
    seconds = -1.0f;
    // Each pair is just outside its range: one before or one past the curve, the end of the
    // transform, index 0 for kind 2, and a kind that does not exist.
    for (const auto& [index, kind] : {std::pair{0, 0}, std::pair{768, 0}, std::pair{4096, 1},
                                      std::pair{0, 2}, std::pair{10, 3}})
        EXPECT_FALSE(correlator.GetDelay(index, kind, seconds)) << index << " kind " << kind;
    EXPECT_EQ(seconds, -1.0f) << "a refused index leaves the output alone";

    std::int16_t hertz = -1;
    ASSERT_TRUE(correlator.GetFrequency(426, hertz));
    // Truncated, not rounded: 426 * 4800 / 4096 = 499.22, and 4095 gives 4798.83. Bins of the
    // upper half are not folded back to their true frequency, and bin 0 is refused just like 4096.
    EXPECT_EQ(hertz, 499);
    ASSERT_TRUE(correlator.GetFrequency(4095, hertz));
    EXPECT_EQ(hertz, 4798);
    EXPECT_FALSE(correlator.GetFrequency(0, hertz));
    EXPECT_FALSE(correlator.GetFrequency(4096, hertz));

    // Lag 37 over 100 m: the sound would travel at 100 m / (37 / 4800 s).
    EXPECT_FLOAT_EQ(correlator.GetVelocity(), float(100.0 * 4800.0 / 37.0));
}

// Between ComputeSpectra and FindPeaks there is one provisional peak at position 0, whose value no
// real part of the cross spectrum exceeds. Its confidence is on another scale than the later
// percentages: 1000 times the mean of the nonzero coherences, so a mean of 0.6 reads 600.
TEST(CrossCorrelator, ConfidenceBeforePeaksIsMeanCoherence)
{
    CCrossCorrelator correlator(ParametersFor(kSampleCount, 50, 0, 0), nullptr);
    correlator.SetBand(kLeakBand);
    const SyntheticPair& pair = PairFor(37, 0.5);
    ASSERT_TRUE(correlator.PrepareSegments(pair.recording1, pair.recording2));
    EXPECT_EQ(correlator.GetPeakConfidence(0), 0.0f) << "no spectra yet";
    ASSERT_TRUE(correlator.ComputeSpectra());
    double sum = 0.0;
    int count = 0;
    for (const float coherence : correlator.GetCoherence()) {
        // Bins outside the band have coherence 0 and would pull the mean down if they were
        // counted.
        if (coherence != 0.0f) {
            sum += coherence;
            ++count;
        }
    }
    EXPECT_FLOAT_EQ(correlator.GetPeakConfidence(0), float(sum / count * 1000.0));
    ASSERT_EQ(correlator.GetPeaks().size(), 1u);
    const CorrelationPeak peak = correlator.GetPeaks().front();
    for (const CComplexValue& value : correlator.GetCrossSpectrum())
        EXPECT_LE(value.re, peak.value);
    EXPECT_EQ(peak.position, 0.0f);
}

TEST(CrossCorrelator, SilentRecordingsEndWithOnePeakOfZeroConfidence)
{
    // All spectra are zero here, so each division on the way (coherence, confidence, velocity) has
    // a zero divisor to deal with. Five peaks are requested, yet a curve with nothing positive
    // yields just one.
    const std::vector<std::int16_t> silence(kSampleCount, 0);
    for (const int method : {0, 1}) {
        PeakSettings settings;
        settings.peakDetectionMethod = method;
        settings.peakDetectionNumberOfPeaks = 5;
        CCrossCorrelator correlator(ParametersFor(kSampleCount, 50, 0, 0), nullptr);
        correlator.SetBand(kLeakBand);
        ASSERT_TRUE(correlator.PrepareSegments(silence, silence));
        ASSERT_TRUE(correlator.ComputeSpectra());
        ASSERT_TRUE(correlator.FindPeaks(settings));
        ASSERT_EQ(correlator.GetPeaks().size(), 1u) << "method " << method;
        EXPECT_EQ(correlator.GetPeaks().front().value, 0.0f);
        EXPECT_EQ(correlator.GetPeakConfidence(0), 0.0f);
        EXPECT_EQ(correlator.GetVelocity(), 0.0f);
    }
}

// A real delay puts the forward maximum on one side of lag 0 and the reverse one on the other.
// Equal recordings give two real spectra that both peak at lag 0, so neither side can be chosen
// and FindPeaks must fail with its own error.
TEST(CrossCorrelator, ReverseWeightingRefusesMaximaOnTheSameSide)
{
    SyntheticPair pair = PairFor(0, 1.0);
    pair.recording2 = pair.recording1; // both correlations peak at lag 0
    CCrossCorrelator correlator(ParametersFor(kSampleCount, 50, 0, 2), nullptr);
    correlator.SetBand(kLeakBand);
    ASSERT_TRUE(correlator.PrepareSegments(pair.recording1, pair.recording2));
    ASSERT_TRUE(correlator.ComputeSpectra());
    EXPECT_FALSE(correlator.FindPeaks({}));
    EXPECT_EQ(correlator.GetError(), CorrelationError::SameHalfMaxima);
}

// Weighting 2 reads a leak nearer logger 1 (a positive lag) from the reverse
// correlation. Its confidence must not depend on how loud each logger is.
TEST(CrossCorrelator, ReverseWeightingConfidenceDoesNotDependOnTheLoudnessOfTheLoggers)
{
    const auto parameters = ParametersFor(kSampleCount, 50, 3, 2);
    const auto balanced = Correlated(parameters, PairFor(37, 0.5));
    SyntheticPair louder = PairFor(37, 0.5);
    // Tripling the second recording triples Gxy and makes Gyy nine times as large, so the forward
    // function grows threefold while the reverse one shrinks to a third. Confidence measured on
    // the wrong one of the two would be far off. The cast keeps the value only for samples within
    // ±10922.
    for (std::int16_t& sample : louder.recording2)
        sample = std::int16_t(sample * 3);
    auto unbalanced = Correlated(parameters, louder);
    ASSERT_EQ(unbalanced.GetPeaks().front().index, kLags - 37);
    auto balancedCopy = balanced;
    EXPECT_NEAR(unbalanced.GetPeakConfidence(0), balancedCopy.GetPeakConfidence(0), 0.5f);
    // The threshold line sits where the confidence says, on the curve's scale.
    const float peak = unbalanced.GetPeaks().front().value;
    const float confidence = unbalanced.GetPeakConfidence(0);
    // The threshold level is the inverse of the confidence: asked for the peak's own confidence,
    // it must return the peak's height.
    EXPECT_NEAR(unbalanced.GetThresholdLevel(confidence), peak, 1e-3f * peak);
}

// ---------------------------------------------------------------------------
// Refusals

TEST(CrossCorrelator, RefusesRunsItCannotMakeWithTheirReasons)
{
    // Each row changes one thing in otherwise valid parameters. The change comes after the sizes
    // were derived, so those still fit the 100 m pipe. For example, 0.2 m gives 0.768 of a lag, a
    // half length of 256 is less than the 384 lags, and a 46th segment would end at sample 48128
    // of 48000. NaN has its own row because it compares false with everything, so a check for
    // "zero or less" alone would let it through.
    const struct {
        const char* name;
        int sampleCount;
        std::function<void(CorrelationParameters&)> change;
        CorrelationError error;
    } cases[] = {
        {"shorter than one segment", kHalfLength - 1, [](auto&) {}, CorrelationError::NoSegments},
        {"no segment asked for", kSampleCount, [](auto& p) { p.segmentCount = 0; }, CorrelationError::NoSegments},
        {"pipe length 0", kSampleCount, [](auto& p) { p.pipeLength = 0.0f; }, CorrelationError::InvalidPipe},
        {"negative length", kSampleCount, [](auto& p) { p.pipeLength = -5.0f; }, CorrelationError::InvalidPipe},
        {"velocity 0", kSampleCount, [](auto& p) { p.soundVelocity = 0.0f; }, CorrelationError::InvalidPipe},
        {"negative velocity", kSampleCount, [](auto& p) { p.soundVelocity = -1250.0f; }, CorrelationError::InvalidPipe},
        {"not a number", kSampleCount, [](auto& p) { p.soundVelocity = std::nanf(""); }, CorrelationError::InvalidPipe},
        {"under one lag", kSampleCount, [](auto& p) { p.pipeLength = 0.2f; }, CorrelationError::NoLags},
        {"no power of two", kSampleCount, [](auto& p) { p.fftHalfLength = 3000; }, CorrelationError::InvalidParameters},
        {"rate 0", kSampleCount, [](auto& p) { p.sampleRate = 0.0f; }, CorrelationError::InvalidParameters},
        {"too many segments", kSampleCount, [](auto& p) { p.segmentCount += 1; }, CorrelationError::InvalidParameters},
        {"odd overlap", kSampleCount, [](auto& p) { p.overlap = 10; }, CorrelationError::InvalidParameters},
        {"lags beyond the transform", kSampleCount, [](auto& p) { p.fftHalfLength = 256; }, CorrelationError::InvalidParameters},
    };
    for (const auto& c : cases) {
        auto parameters = ParametersFor(c.sampleCount, 50, 0, 0);
        c.change(parameters);
        const std::vector<std::int16_t> recording(std::size_t(c.sampleCount), 100);
        CCrossCorrelator correlator(parameters, nullptr);
        EXPECT_FALSE(correlator.PrepareSegments(recording, recording)) << c.name;
        EXPECT_EQ(correlator.GetError(), c.error) << c.name;
        // A refused run must leave the correlator where it started, not half prepared.
        EXPECT_EQ(correlator.GetState(), CCrossCorrelator::StateNew) << c.name;
    }
}

// Calling a later stage first fails with WrongState, and the getters that need peaks answer 0
// meanwhile.
TEST(CrossCorrelator, StagesRunOnlyInOrder)
{
    CCrossCorrelator correlator(ParametersFor(kSampleCount, 50, 0, 0), nullptr);
    EXPECT_FALSE(correlator.ComputeSpectra());
    EXPECT_EQ(correlator.GetError(), CorrelationError::WrongState);
    EXPECT_FALSE(correlator.FindPeaks({}));
    EXPECT_EQ(correlator.GetError(), CorrelationError::WrongState);
    EXPECT_EQ(correlator.GetThresholdLevel(60.0f), 0.0f);
    EXPECT_EQ(correlator.GetVelocity(), 0.0f);
}

// Host that logs every call and asks for a stop after a set number of polls. With a limit of 3 the
// first three polls return false and the fourth returns true, so the poll count also tells how far
// the run got.
class RecordingHost : public CCorrelationHost
{
public:
    explicit RecordingHost(int stopAfterPolls) : m_stopAfterPolls(stopAfterPolls) {}
    void SetProgress(int percent) override { progress.push_back(percent); }
    bool IsStopRequested() override { return ++polls > m_stopAfterPolls; }
    void SignalDone() override { ++doneSignals; }

    std::vector<int> progress;
    int polls = 0;
    int doneSignals = 0;

private:
    int m_stopAfterPolls;
};

TEST(CrossCorrelator, ReportsProgressAndStopsWhenAsked)
{
    const SyntheticPair& pair = PairFor(37, 0.5);
    const auto parameters = ParametersFor(kSampleCount, 50, 0, 0);
    // The expected progress values below are worked out for exactly this number of segments.
    ASSERT_EQ(parameters.segmentCount, 45);

    // A limit that this run does not reach, so it is never asked to stop.
    RecordingHost host(1000);
    CCrossCorrelator correlator(parameters, &host);
    correlator.SetBand(kLeakBand);
    correlator.SetBandPosition(1, 2);
    ASSERT_TRUE(correlator.PrepareSegments(pair.recording1, pair.recording2));
    ASSERT_EQ(host.progress.size(), 45u);
    EXPECT_EQ(host.progress.front(), 10);
    EXPECT_EQ(host.progress.back(), 10 + 44 * (40 / 45)) << "40 / 45 is 0 in integers";
    ASSERT_TRUE(correlator.ComputeSpectra());
    // The second of two bands, counted from 0, on its last segment: 40 + 60 * (1 + 0.9778) / 2 =
    // 99.33, truncated to 99. Completing both stages does not signal done; being stopped does,
    // once.
    EXPECT_EQ(host.progress.back(), int(40 + 60 * (1 + 44.0 / 45) / 2));
    EXPECT_EQ(host.doneSignals, 0);

    RecordingHost stopping(3);
    CCrossCorrelator stopped(parameters, &stopping);
    EXPECT_FALSE(stopped.PrepareSegments(pair.recording1, pair.recording2));
    EXPECT_EQ(stopped.GetError(), CorrelationError::Stopped);
    EXPECT_EQ(stopping.polls, 4) << "polled once after each segment";
    EXPECT_EQ(stopping.doneSignals, 1);
    EXPECT_EQ(stopped.GetState(), CCrossCorrelator::StateNew);
}

// ---------------------------------------------------------------------------
// Peak picking, attenuation and confidence on hand-made curves

std::vector<float> Curve(std::initializer_list<std::pair<int, float>> bumps, float floor = 0.0f,
                         std::size_t length = 768)
{
    // An index must lie within the length, and a later bump overwrites an earlier one at the same
    // index. The default of 768 matches the curve of the 100 m pipe.
    std::vector<float> curve(length, floor);
    for (const auto& [index, value] : bumps)
        curve[std::size_t(index)] = value;
    return curve;
}

PeakSettings Method(int method, int threshold = 60, int count = 1)
{
    PeakSettings settings;
    settings.peakDetectionMethod = method;
    settings.peakDetectionThreshold = threshold;
    settings.peakDetectionNumberOfPeaks = count;
    return settings;
}

TEST(PeakPicking, EachMethodListsTheExpectedPeaks)
{
    // A floor that stays below 20 % of the main peak, rising to 0.15 at 500.
    std::vector<float> floored = Curve({{200, 1.0f}});
    for (std::size_t j = 0; j < floored.size(); ++j) {
        // Everything but the main peak becomes 0.05, and element 500 becomes 0.15.
        if (j != 200)
            floored[j] = 0.05f + 0.1f * float(j == 500);
    }
    const std::vector<float> three = Curve({{100, 1.0f}, {400, 0.5f}, {700, 0.8f}}, 0.01f);
    const std::vector<float> lone = Curve({{300, 1.0f}});
    const std::vector<float> zeros(768, 0.0f);
    const std::vector<float> flat(768, 0.3f);

    const struct {
        const char* name;
        const std::vector<float>* curve;
        PeakSettings settings;
        std::vector<int> indices;
    } cases[] = {
        // Threshold: the list ends with the first peak below 60 % of the first.
        {"threshold over a floor", &floored, Method(0, 60), {200, 500}},
        {"threshold keeps peaks above it", &three, Method(0, 60), {100, 700, 400}},
        {"count of three", &three, Method(1, 60, 3), {100, 700, 400}},
        // Nothing positive left after the lone peak: no empty "peaks" follow.
        {"count beyond what is there", &lone, Method(1, 60, 3), {300}},
        {"strongest only", &three, Method(2), {100}},
        {"count of zero still gives one", &three, Method(1, 60, 0), {100}},
        // A negative threshold reads as a huge unsigned one.
        {"negative threshold", &three, Method(0, -1), {100}},
        // The last of equal maxima wins.
        {"silent curve, threshold", &zeros, Method(0, 60), {767}},
        {"silent curve, count", &zeros, Method(1, 60, 5), {767}},
        {"flat curve", &flat, Method(1, 60, 2), {767}},
    };
    // The curve is passed as const and each value is checked against it, so the heights reported
    // must be the original ones, whatever the picker changes while it searches. Positions scale
    // with the curve length: index 200 of 768 on 100 m is 26.04 m.
    for (const auto& c : cases) {
        const auto peaks = CCrossCorrelator::PickPeaks(*c.curve, c.settings, 100.0f);
        std::vector<int> indices;
        for (const CorrelationPeak& peak : peaks) {
            indices.push_back(peak.index);
            EXPECT_EQ(peak.value, (*c.curve)[std::size_t(peak.index)]) << c.name;
            EXPECT_FLOAT_EQ(peak.position, float(100.0 * peak.index / 768.0)) << c.name;
        }
        EXPECT_EQ(indices, c.indices) << c.name;
    }
    EXPECT_TRUE(CCrossCorrelator::PickPeaks({}, Method(1), 100.0f).empty());
}

// No positive peak lies below 0 % of the first, so the threshold cannot end the list. It has to
// end when nothing positive is left, or at 100 peaks. The test curve stays between 0 and 2 and has
// many local maxima.
TEST(PeakPicking, ZeroThresholdEndsAndCapsTheList)
{
    std::vector<float> noisy(768);
    for (std::size_t j = 0; j < noisy.size(); ++j)
        noisy[j] = float(1.0 + std::sin(double(j) * 0.7) * std::cos(double(j) * 0.13));
    const auto peaks = CCrossCorrelator::PickPeaks(noisy, Method(0, 0), 100.0f);
    EXPECT_GE(peaks.size(), 2u);
    EXPECT_LE(peaks.size(), 100u);
    for (const CorrelationPeak& peak : peaks)
        EXPECT_GT(peak.value, 0.0f);
}

TEST(PeakAttenuation, QuartersAroundTheStrongestPeakEachRound)
{
    std::vector<float> curve = Curve({{10, 8.0f}, {300, 4.0f}}, 1.0f);
    // Around index 10 the range would start at -38, so it is clipped to elements 0 to 57.
    CCrossCorrelator::AttenuateStrongestPeaks(curve, 1, 48);
    for (std::size_t j = 0; j < curve.size(); ++j) {
        const float before = j == 10 ? 8.0f : j == 300 ? 4.0f : 1.0f;
        EXPECT_EQ(curve[j], before * (j <= 57 ? 0.25f : 1.0f)) << j;
    }
    // The second round finds 300 (4) above the quartered 10 (2).
    CCrossCorrelator::AttenuateStrongestPeaks(curve, 1, 48);
    // The second round covers 252 to 347: 300 falls from 4 to 1, 252 from 1 to 0.25, and 348 is
    // the first element left alone. A count of zero or less changes nothing.
    EXPECT_EQ(curve[300], 1.0f);
    EXPECT_EQ(curve[252], 0.25f);
    EXPECT_EQ(curve[348], 1.0f);
    std::vector<float> untouched = Curve({{10, 8.0f}});
    CCrossCorrelator::AttenuateStrongestPeaks(untouched, 0, 48);
    CCrossCorrelator::AttenuateStrongestPeaks(untouched, -2, 48);
    EXPECT_EQ(untouched, Curve({{10, 8.0f}}));
}

TEST(PeakConfidence, PeakAgainstTheMeanOfValuesAboveTheMean)
{
    // Floor 1 everywhere, peak 10: values at or above 0.5 average (767 + 10) / 768.
    const std::vector<float> curve = Curve({{100, 10.0f}}, 1.0f);
    const double floor = 777.0 / 768.0;
    // Confidence is 100 * (1 - mean / peak), where the mean covers the values that reach the given
    // level. Here it is 777 / 768 = 1.0117 against a peak of 10, which gives 89.88.
    EXPECT_FLOAT_EQ(CCrossCorrelator::ConfidenceOf(curve, 0.5f, 10.0f), float(100.0 - floor * 10.0));
    EXPECT_NEAR(CCrossCorrelator::ConfidenceOf(curve, 0.5f, float(floor)), 0.0f, 1e-4f)
        << "a peak at the floor has no confidence";
    EXPECT_EQ(CCrossCorrelator::ConfidenceOf(curve, 0.5f, 0.0f), 0.0f);
    // No value of the curve reaches the level 20, so there is nothing to average.
    const float nothingAbove = CCrossCorrelator::ConfidenceOf(curve, 20.0f, 10.0f);
    EXPECT_EQ(nothingAbove, 0.0f) << "0, not 0 / 0";
    // Far above a flat floor: the peak's own share of the floor average is all
    // that keeps it from 100.
    EXPECT_NEAR(CCrossCorrelator::ConfidenceOf(Curve({{5, 1e6f}}, 1.0f), 0.5f, 1e6f),
                100.0f - 100.0f / 768.0f, 1e-3f);

    // The confidence formula solved for the peak: mean * 100 / (100 - percent). At 60 % that is
    // 2.5 times 1.0117, or 2.529, and a peak of that height has a confidence of 60 again.
    EXPECT_FLOAT_EQ(CCrossCorrelator::ThresholdLevelOf(curve, 0.5f, 60.0f), float(floor * 2.5));
    // At 100 % the divisor would be zero, and above it negative. The percentage is held at 99.99,
    // so both cases give about 10000 times the mean.
    for (const float percent : {100.0f, 150.0f})
        EXPECT_FLOAT_EQ(CCrossCorrelator::ThresholdLevelOf(curve, 0.5f, percent),
                        float(floor * (100.0 / (100.0 - 99.99))));
}

} // namespace
