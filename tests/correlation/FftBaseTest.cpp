/*
 * Compares CFftBase's in-place float transforms with the defining Fourier sum worked out in double
 * precision. The random-input tests draw seeded values, keep the input for DirectDft and transform
 * a copy, then hold the largest error against a bound that TransformTolerance derives from the
 * input's energy. Signals with known spectra check sign, scale and bin order without that
 * reference. The direction is the sign of the exponent, -1 forward and +1 inverse, and the length
 * handed to a transform is half its number of points. Small integer helpers and CComplexValue
 * arithmetic are checked last.
 */
#include "correlation/FftBase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <vector>

namespace {

using Complex = std::complex<double>;

// The defining sum, evaluated in double precision: the reference every
// transform is checked against.
std::vector<Complex> DirectDft(const std::vector<CComplexValue>& input, int direction,
                               double scale)
{
    const std::size_t length = input.size();
    // The root repeats after a full turn, so the product n * k matters only modulo the length and
    // one table of that many roots serves every bin. With 8 points, n = 3 and k = 5 use roots[15 %
    // 8] = roots[7].
    std::vector<Complex> roots(length);
    for (std::size_t n = 0; n < length; ++n)
        roots[n] = std::polar(1.0, direction * 2.0 * std::numbers::pi * double(n) / double(length));
    std::vector<Complex> output(length);
    // The work grows with the square of the length: 8192 points cost about 67 million complex
    // products per call.
    for (std::size_t k = 0; k < length; ++k) {
        Complex sum = 0.0;
        for (std::size_t n = 0; n < length; ++n)
            sum += Complex(input[n].re, input[n].im) * roots[(n * k) % length];
        output[k] = sum * scale;
    }
    return output;
}

std::vector<CComplexValue> RandomValues(std::size_t length, unsigned seed)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::vector<CComplexValue> values(length);
    // The language leaves the order of the two draws below open, so compilers may swap re and im.
    // That does no harm as long as expected values are computed from the same array.
    for (CComplexValue& value : values)
        value = CComplexValue(uniform(generator), uniform(generator));
    return values;
}

// Float rounding in a transform grows with the number of stages and with the
// size of the sums: a few float epsilons per stage, relative to the root of
// the summed energy (times the scale) that every output bin is built from.
double TransformTolerance(const std::vector<CComplexValue>& input, double scale)
{
    double energy = 0.0;
    for (const CComplexValue& value : input)
        energy += double(value.re) * value.re + double(value.im) * value.im;
    // 1024 points count as 10 + 1 = 11 stages. The extra one keeps the bound above zero for a
    // single point, whose logarithm is 0; the input must not be empty.
    const double stages = std::log2(double(input.size())) + 1.0;
    // For 1024 values from RandomValues the energy is about 1024 * 2 / 3 = 683, which gives a
    // bound near 1.4e-4 at scale 1. The last term leaves some room when the energy is zero.
    return 4.0 * 1.2e-7 * stages * std::sqrt(energy) * scale + 1e-12;
}

// The distance is the complex modulus, so errors in re and im count together. The loop runs over
// actual, so expected must hold at least as many values.
double MaxError(const std::vector<CComplexValue>& actual, const std::vector<Complex>& expected)
{
    double worst = 0.0;
    for (std::size_t i = 0; i < actual.size(); ++i)
        worst = std::max(worst, std::abs(Complex(actual[i].re, actual[i].im) - expected[i]));
    return worst;
}

class FftAgainstDirectSum : public testing::TestWithParam<int> {};

TEST_P(FftAgainstDirectSum, ForwardAndInverseMatchTheDefiningSum)
{
    const int length = GetParam();
    const auto input = RandomValues(std::size_t(length), unsigned(length));
    const CFftBase fft;
    for (const int direction : {-1, 1}) {
        const double scale = direction < 0 ? 1.0 / length : 1.0;
        // The transform overwrites its array, so each direction starts from a fresh copy.
        auto values = input;
        ASSERT_TRUE(fft.FFT(values, direction, float(scale), length / 2 > 0 ? length / 2 : 1)
                    || length == 1);
        if (length == 1)
            continue;
        EXPECT_LE(MaxError(values, DirectDft(input, direction, scale)),
                  TransformTolerance(input, scale))
            << "direction " << direction;
    }
}

TEST_P(FftAgainstDirectSum, ForwardThenInverseGivesTheInputBack)
{
    const int length = GetParam();
    if (length < 2)
        return;
    const auto input = RandomValues(std::size_t(length), 7u);
    auto values = input;
    const CFftBase fft;
    // The factor 1 / length must be applied once over the round trip. Without it the values would
    // come back multiplied by the length.
    ASSERT_TRUE(fft.FFT(values, -1, 1.0f / float(length), length / 2));
    ASSERT_TRUE(fft.FFT(values, 1, 1.0f, length / 2));
    std::vector<Complex> expected(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        expected[i] = Complex(input[i].re, input[i].im);
    // Two transforms' rounding, each a few float epsilons per stage of values
    // below 1.5 in magnitude.
    const double stages = std::log2(double(length));
    // For 1024 points the bound is 2 * 4 * 1.2e-7 * 10 * 1.5 = 1.44e-5.
    EXPECT_LE(MaxError(values, expected), 2.0 * 4.0 * 1.2e-7 * stages * 1.5);
}

// Odd and even powers of two take different first stages; 256 and up take
// the first stage eight groups at a time; 8192 and up spread over more than
// one cache block.
INSTANTIATE_TEST_SUITE_P(Lengths, FftAgainstDirectSum,
                         testing::Values(2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 8192));

TEST(FftBase, ImpulseSpreadsEvenlyOverEveryBin)
{
    const int length = 64;
    const CFftBase fft;
    std::vector<CComplexValue> values(length);
    // Sample 0 meets the root 1 in every bin, so each bin is just the scale: 1/64 forward and 1 in
    // the inverse below.
    values[0] = CComplexValue(1.0f, 0.0f);
    ASSERT_TRUE(fft.FFT(values, -1, 1.0f / length, length / 2));
    for (const CComplexValue& value : values) {
        EXPECT_FLOAT_EQ(value.re, 1.0f / length);
        EXPECT_FLOAT_EQ(value.im, 0.0f);
    }
    // The forward transform has replaced the impulse, so it is built again.
    std::fill(values.begin(), values.end(), CComplexValue());
    values[0] = CComplexValue(1.0f, 0.0f);
    ASSERT_TRUE(fft.FFT(values, 1, 1.0f, length / 2));
    for (const CComplexValue& value : values) {
        EXPECT_FLOAT_EQ(value.re, 1.0f);
        EXPECT_FLOAT_EQ(value.im, 0.0f);
    }
}

TEST(FftBase, OneCycleLandsInBinOneAndDcInBinZero)
{
    const int length = 256;
    const CFftBase fft;
    std::vector<CComplexValue> cycle(length), constant(length, CComplexValue(3.0f, -1.0f));
    for (int n = 0; n < length; ++n) {
        // The signal turns with a negative exponent, so the inverse's positive one cancels it at
        // bin 1 and the 256 terms add up there. A forward transform would put the peak in bin 255
        // instead.
        const double angle = -2.0 * std::numbers::pi * n / length;
        cycle[std::size_t(n)] = CComplexValue(float(std::cos(angle)), float(std::sin(angle)));
    }
    ASSERT_TRUE(fft.FFT(cycle, 1, 1.0f, length / 2));
    ASSERT_TRUE(fft.FFT(constant, -1, 1.0f / length, length / 2));
    // Bin 1 sums 256 unit terms; the others cancel to float rounding of that.
    const float tolerance = 256 * 1e-6f;
    for (int k = 0; k < length; ++k) {
        EXPECT_NEAR(cycle[std::size_t(k)].re, k == 1 ? float(length) : 0.0f, tolerance) << k;
        EXPECT_NEAR(cycle[std::size_t(k)].im, 0.0f, tolerance) << k;
        EXPECT_NEAR(constant[std::size_t(k)].re, k == 0 ? 3.0f : 0.0f, 1e-6f) << k;
        EXPECT_NEAR(constant[std::size_t(k)].im, k == 0 ? -1.0f : 0.0f, 1e-6f) << k;
    }
}

TEST(FftBase, RealSineLandsInItsTwoMirroredBins)
{
    const int length = 1024;
    // A whole number of cycles keeps the sine inside bins 37 and 1024 - 37 = 987; a fraction would
    // leak into the others.
    const int cycles = 37;
    std::vector<CComplexValue> values(length);
    for (int n = 0; n < length; ++n)
        values[std::size_t(n)].re = float(std::sin(2.0 * std::numbers::pi * cycles * n / length));
    ASSERT_TRUE(CFftBase().FFT(values, -1, 1.0f / length, length / 2));
    // sin = (e^ix - e^-ix) / 2i: -i/2 at +f, +i/2 at -f.
    for (int k = 0; k < length; ++k) {
        // The signs matter as much as the places: a flipped exponent would swap the two values.
        const float expected = k == cycles ? -0.5f : k == length - cycles ? 0.5f : 0.0f;
        EXPECT_NEAR(values[std::size_t(k)].im, expected, 1e-6f) << k;
        EXPECT_NEAR(values[std::size_t(k)].re, 0.0f, 1e-6f) << k;
    }
}

TEST(FftBase, RefusesArraysItCannotTransform)
{
    const CFftBase fft;
    std::vector<CComplexValue> shortArray(2 * 8 - 1, CComplexValue(1.0f, 2.0f));
    const auto before = shortArray;
    EXPECT_FALSE(fft.FFT(shortArray, -1, 1.0f, 8));
    EXPECT_EQ(shortArray, before) << "a refused transform leaves the values alone";
    // 24 values are exactly enough for half length 12 and more than enough for 8, so the next two
    // refusals cannot come from the array's size.
    std::vector<CComplexValue> values(24);
    EXPECT_FALSE(fft.FFT(values, -1, 1.0f, 12)) << "24 points is no power of two";
    EXPECT_FALSE(fft.FFT(values, 0, 1.0f, 8)) << "direction must be -1 or +1";
    EXPECT_FALSE(fft.FFT(values, -1, 1.0f, 0));
}

// sampleCount must not exceed 2 * halfLength, or the test would write past its padded array. {256,
// 301} means 512 points: 301 samples followed by 211 zeros.
struct RealCase {
    int halfLength;
    int sampleCount;
};

class RealFftAgainstComplex : public testing::TestWithParam<RealCase> {};

TEST_P(RealFftAgainstComplex, MatchesTheComplexTransformOfTheZeroPaddedSamples)
{
    const auto [halfLength, sampleCount] = GetParam();
    const int length = 2 * halfLength;
    std::mt19937 generator(unsigned(length + sampleCount));
    std::uniform_real_distribution<float> uniform(-1000.0f, 1000.0f);
    // static_cast is needed here: with std::size_t(sampleCount) the line would declare a function.
    std::vector<float> samples(static_cast<std::size_t>(sampleCount));
    std::vector<CComplexValue> padded(static_cast<std::size_t>(length));
    for (int n = 0; n < sampleCount; ++n) {
        samples[std::size_t(n)] = uniform(generator);
        padded[std::size_t(n)].re = samples[std::size_t(n)];
    }
    const double scale = 1.0 / length;
    const auto expected = DirectDft(padded, -1, scale);
    std::vector<CComplexValue> spectrum;
    ASSERT_TRUE(CFftBase().RealFFT(samples, float(scale), halfLength, spectrum));
    // Real input gives a spectrum whose upper half mirrors the lower one as conjugates, so bins 0
    // to halfLength hold everything: 9 of 16 bins for half length 8.
    ASSERT_EQ(spectrum.size(), std::size_t(halfLength + 1));
    const std::vector<Complex> firstHalf(expected.begin(), expected.begin() + halfLength + 1);
    EXPECT_LE(MaxError(spectrum, firstHalf), TransformTolerance(padded, scale));
}

INSTANTIATE_TEST_SUITE_P(Lengths, RealFftAgainstComplex,
                         testing::Values(RealCase{1, 2}, RealCase{2, 3}, RealCase{8, 8},
                                         RealCase{64, 64}, RealCase{64, 128},
                                         RealCase{256, 301}, RealCase{512, 333}, RealCase{2048, 2048}));

// A band's cross spectrum is not its own conjugate mirror (its mirror range
// sits one bin off), so the input here is any complex array: the real parts
// are those of the full inverse, the imaginary parts are dropped.
class RealPartOfInverse : public testing::TestWithParam<int> {};

TEST_P(RealPartOfInverse, GivesTheRealPartsOfTheFullInverse)
{
    const int halfLength = GetParam();
    const auto input = RandomValues(2 * std::size_t(halfLength), unsigned(halfLength + 11));
    const auto expected = DirectDft(input, 1, 1.0);
    auto values = input;
    ASSERT_TRUE(CFftBase().RealPartOfInverseFFT(values, 1.0f, halfLength));
    double worst = 0.0;
    for (std::size_t m = 0; m < values.size(); ++m) {
        worst = std::max(worst, std::abs(double(values[m].re) - expected[m].real()));
        // The imaginary part is compared exactly, because it is cleared and not merely small.
        ASSERT_EQ(values[m].im, 0.0f) << m;
    }
    EXPECT_LE(worst, TransformTolerance(input, 1.0));
}

// The fold pairs bins k and N - k: N = 1 and 2 have no pair or only the
// middle bin, odd and even powers of two end on different stages.
INSTANTIATE_TEST_SUITE_P(Lengths, RealPartOfInverse, testing::Values(1, 2, 4, 8, 128, 256, 2048));

TEST(FftBase, RealPartOfInverseRefusesWhatTheTransformRefuses)
{
    const CFftBase fft;
    // One value short of the 16 that half length 8 needs, yet enough for the 12 points of half
    // length 6, so that case fails on the power of two alone.
    std::vector<CComplexValue> values(15, CComplexValue(1.0f, 2.0f));
    const auto before = values;
    EXPECT_FALSE(fft.RealPartOfInverseFFT(values, 1.0f, 8)) << "too short";
    EXPECT_FALSE(fft.RealPartOfInverseFFT(values, 1.0f, 6)) << "no power of two";
    EXPECT_FALSE(fft.RealPartOfInverseFFT(values, 1.0f, 0));
    EXPECT_EQ(values, before);
    // Inequality of CComplexValue ignores im, as the last test here shows, so the imaginary parts
    // get a comparison of their own.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i].im, before[i].im) << i;
}

TEST(FftBase, Log2CountsHalvings)
{
    // The result rounds down, and zero and negative input give 0.
    const std::pair<int, int> cases[] = {{1, 0}, {2, 1}, {3, 1}, {4096, 12}, {4097, 12},
                                         {0, 0}, {-5, 0}};
    for (const auto& [a, expected] : cases)
        EXPECT_EQ(CFftBase::Log2(a), expected) << a;
}

TEST(FftBase, IntPowerIncludingNegativeExponents)
{
    // A negative exponent gives the whole part of the reciprocal, so 3^-1 is 0 while 1 and -1
    // survive. Overflow keeps the low 32 bits: 2^31 becomes the smallest int and 2^32 becomes 0.
    const int cases[][3] = {{2, 8, 256}, {2, 0, 1}, {3, -1, 0}, {1, -4, 1}, {-1, -3, -1},
                            {2, 31, int(0x80000000u)}, {2, 32, 0}, {2, -32, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(IntPower(c[0], c[1]), c[2]) << c[0] << "^" << c[1];
}

TEST(ComplexValue, ArithmeticAndRealPartComparison)
{
    const CComplexValue a(1.0f, 2.0f), b(3.0f, -4.0f);
    // (1 + 2i)(3 - 4i) = 3 - 4i + 6i + 8 = 11 + 2i.
    EXPECT_EQ((a * b).re, 11.0f);
    EXPECT_EQ((a * b).im, 2.0f);
    EXPECT_EQ((a - b).im, 6.0f);
    EXPECT_EQ(a.Conjugate().im, -2.0f);
    EXPECT_EQ(b.SquaredMagnitude(), 25.0f);
    EXPECT_FALSE(CComplexValue(1.0f, 2.0f) != CComplexValue(1.0f, 5.0f));
    EXPECT_TRUE(CComplexValue(1.0f, 2.0f) != CComplexValue(1.5f, 2.0f));
    // (1 + 3 + 2) / 3 = 2, with the imaginary parts left out; an empty list gives 0 instead of a
    // division by zero.
    EXPECT_FLOAT_EQ(CFftBase::MeanAbsoluteReal({a, b, CComplexValue(-2.0f, 9.0f)}), 2.0f);
    EXPECT_EQ(CFftBase::MeanAbsoluteReal({}), 0.0f);
}

} // namespace
