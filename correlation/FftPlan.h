#pragma once

#include "correlation/ComplexValue.h"

#include <cstdint>
#include <memory>
#include <vector>

// The precomputed tables of one power-of-two transform length: the
// bit-reversal permutation and, per radix-4 stage, its twiddle factors, each
// evaluated in double precision from its own angle and rounded once to float
// (a running product of twiddles would drift by a rounding per step).
//
// A plan is immutable once built, so one plan serves every worker thread at
// once; ForLength() keeps one per length for the whole process.
class CFftPlan
{
public:
    // The shared plan for a length that is a power of two (>= 1), or null.
    static std::shared_ptr<const CFftPlan> ForLength(int length);

    explicit CFftPlan(int length);

    int Length() const { return m_length; }

    // In place on m_length interleaved values:
    //   x[k] = scale * sum_n x[n] * exp(i * sign * 2*pi*n*k / length),
    // sign -1 for the forward transform, +1 for the inverse.
    void Transform(CComplexValue* data, int sign, float scale) const;

    // The forward transform of 2 * m_length real samples, of which only the
    // first sampleCount may be non-zero (the rest is zero padding): bins
    // 0 ... m_length (m_length + 1 values) of
    //   X[k] = scale * sum_n x[n] * exp(-i * 2*pi*n*k / (2 * m_length)).
    // The other half of the spectrum is the conjugate mirror of these bins.
    // One complex transform of half the length does the work: even samples
    // as real parts, odd samples as imaginary parts, then one split pass.
    void RealForward(const float* samples, int sampleCount, CComplexValue* spectrum,
                     float scale) const;

private:
    struct Stage {
        int quarter;          // a radix-4 stage joins four transforms of this length
        std::size_t twiddles; // offset of its six tables of `quarter` floats
    };

    void RunStages(float* re, float* im) const;
    void RunStagesOnRange(float* re, float* im, int count, std::size_t firstStage,
                          std::size_t endStage) const;

    int m_length = 0;
    bool m_leadingRadix2 = false; // odd power of two: one radix-2 stage first
    std::vector<std::uint32_t> m_bitReversed;
    std::vector<Stage> m_stages;
    std::vector<float> m_twiddles;
    std::vector<float> m_splitRe; // exp(-i*pi*k/length), k = 0 ... length
    std::vector<float> m_splitIm;
    std::size_t m_blockedStages = 0; // stages that stay inside one cache block
    int m_blockLength = 0;
};
