/*
 * Validates the arguments of each transform and hands the work to the CFftPlan shared by all
 * callers of that length. The complex transform takes a plan of 2 * halfLength; the two real ones
 * pack two real values into one complex value and so need a plan of only halfLength. Each refusal
 * returns before the first write, leaving the caller's arrays as they were. Small integer and
 * averaging helpers complete it.
 */
#include "correlation/FftBase.h"

#include "correlation/FftPlan.h"

#include <cmath>
#include <cstdint>

bool CFftBase::FFT(std::vector<CComplexValue>& values, int direction, float scale,
                   int halfLength) const
{
    if (halfLength < 1 || (direction != -1 && direction != 1))
        return false;
    const long long length = 2LL * halfLength;
    if (length > (1LL << 30) || values.size() < std::size_t(length))
        return false;
    const auto plan = CFftPlan::ForLength(int(length));
    if (!plan)
        return false;
    plan->Transform(values.data(), direction, scale);
    return true;
}

bool CFftBase::RealPartOfInverseFFT(std::vector<CComplexValue>& values, float scale, int halfLength) const
{
    if (halfLength < 1 || halfLength > (1 << 29) || values.size() < 2 * std::size_t(halfLength))
        return false;
    const auto plan = CFftPlan::ForLength(halfLength);
    if (!plan)
        return false;
    // Kept by each thread, grown to the longest transform it has run.
    thread_local std::vector<CComplexValue> symmetric;
    thread_local std::vector<CComplexValue> pairs;
    const std::size_t n = std::size_t(halfLength);
    symmetric.resize(n + 1);
    pairs.resize(n);
    // Bins 0 and n are their own mirrors, so symmetrising them just drops the imaginary part.
    symmetric[0] = CComplexValue(values[0].re, 0.0f);
    symmetric[n] = CComplexValue(values[n].re, 0.0f);
    for (std::size_t k = 1; k < n; ++k) {
        const CComplexValue& mirror = values[2 * n - k];
        symmetric[k] = CComplexValue((values[k].re + mirror.re) * 0.5f, (values[k].im - mirror.im) * 0.5f);
    }
    plan->RealInverse(symmetric.data(), pairs.data(), scale);
    // The inverse packs even outputs in re and odd ones in im; with n = 4, pairs[1] fills
    // values[2] and values[3].
    for (std::size_t m = 0; m < n; ++m) {
        values[2 * m] = CComplexValue(pairs[m].re, 0.0f);
        values[2 * m + 1] = CComplexValue(pairs[m].im, 0.0f);
    }
    return true;
}

bool CFftBase::RealFFT(const std::vector<float>& samples, float scale, int halfLength,
                       std::vector<CComplexValue>& spectrum) const
{
    if (halfLength < 1 || samples.size() > 2 * std::size_t(halfLength))
        return false;
    const auto plan = CFftPlan::ForLength(halfLength);
    if (!plan)
        return false;
    spectrum.resize(std::size_t(halfLength) + 1);
    plan->RealForward(samples.data(), int(samples.size()), spectrum.data(), scale);
    return true;
}

int CFftBase::Log2(int a)
{
    int halvings = 0;
    while (a >= 2) {
        a /= 2;
        ++halvings;
    }
    return halvings;
}

float CFftBase::MeanAbsoluteReal(const std::vector<CComplexValue>& values)
{
    if (values.empty())
        return 0.0f;
    // Summed in double so that small terms are not lost against a large running total.
    double sum = 0.0;
    for (const CComplexValue& value : values)
        sum += std::fabs(double(value.re));
    return float(sum / double(values.size()));
}

int IntPower(int a, int b)
{
    // Products wrap at 32 bits, as the sizes in stored results are computed;
    // unsigned arithmetic keeps that wrap free of undefined behaviour.
    std::uint32_t result = 1;
    std::uint32_t base = std::uint32_t(a);
    std::uint32_t exponent = b < 0 ? 0u - std::uint32_t(b) : std::uint32_t(b);
    // Square and multiply: for 3^5 the bits 101 pick 3 and 81, giving 243.
    while (exponent != 0) {
        if (exponent & 1u)
            result *= base;
        base *= base;
        exponent >>= 1;
    }
    const auto power = std::int32_t(result);
    if (b >= 0)
        return power;
    // Only powers of 1 and -1 give a non-zero quotient; 2^-32 wraps to 0 and must not reach the
    // division.
    return power == 0 ? 0 : 1 / power;
}
