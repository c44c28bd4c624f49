#pragma once

#include "correlation/ComplexValue.h"

#include <vector>

// The transforms at the bottom of the correlation engine. It holds no data:
// the tables of each transform length are shared plans (CFftPlan), so a
// correlator and its copies cost nothing extra for them.
class CFftBase
{
public:
    virtual ~CFftBase() = default;

    // Transforms the first 2 * halfLength values of `values` in place:
    //   x[k] = scale * sum_n x[n] * exp(i * direction * 2*pi*n*k / (2 * halfLength)),
    // direction -1 forward, +1 inverse. False, with the values untouched, when
    // the array is shorter than that, the length is not a power of two or the
    // direction is neither -1 nor +1.
    bool FFT(std::vector<CComplexValue>& values, int direction, float scale, int halfLength) const;

    // Forward transform of 2 * halfLength real samples, the first
    // samples.size() of them given and the rest zero: bins 0 ... halfLength,
    // each multiplied by scale. The bins above halfLength are the conjugates
    // of these mirrored (bin 2 * halfLength - k is conj(bin k)).
    bool RealFFT(const std::vector<float>& samples, float scale, int halfLength,
                 std::vector<CComplexValue>& spectrum) const;

    // The real parts of the inverse transform (direction +1) of the first
    // 2 * halfLength values, in place, with zero imaginary parts. They are
    // the inverse of the values' conjugate-symmetric part,
    // (X[k] + conj X[2 * halfLength - k]) / 2, which takes one complex
    // transform of half the length. False, with the values untouched, where
    // FFT would refuse them.
    bool RealPartOfInverseFFT(std::vector<CComplexValue>& values, float scale, int halfLength) const;

    // floor(log2 a) for a >= 1, and 0 for every a <= 1.
    static int Log2(int a);

    // Mean of |real part| over all values; 0 for an empty array.
    static float MeanAbsoluteReal(const std::vector<CComplexValue>& values);
};

// a to the power |b| in wrapping 32-bit integer arithmetic; for b < 0 the
// integer quotient 1 / a^|b| (0 when a^|b| wraps to 0).
int IntPower(int a, int b);
