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

    // The inverse of a spectrum of 2 * m_length points that is its own
    // conjugate mirror (bin 2 * m_length - k is conj(bin k)), from its bins
    // 0 ... m_length, of which 0 and m_length must be real: the 2 * m_length
    // real values
    //   x[n] = scale * sum_k X[k] * exp(i * 2*pi*n*k / (2 * m_length)),
    // x[2m] as the real part of pairs[m], x[2m + 1] as its imaginary part.
    // One pass folds the bins into one complex transform of half the length.
    void RealInverse(const CComplexValue* spectrum, CComplexValue* pairs, float scale) const;

private:
    // Fills the split arrays in bit-reversed order from `source` and runs
    // the stages, each cache block through as many stages as fit in it; the
    // last stage may be left for the caller to fuse with its output.
    template <typename Source>
    void Run(const Source& source, float* re, float* im, bool leaveLastStage) const;

    int m_length = 0;
    std::vector<std::uint32_t> m_bitReversed;
    // Radix-4 stages after the first: the quarter length q of each and the
    // offset of its six tables of q floats (cos and sin of W^k, W^2k, W^3k).
    std::vector<int> m_quarters;
    std::vector<std::size_t> m_twiddleOffsets;
    std::vector<float> m_twiddles;
    std::size_t m_blockedStages = 0; // stages that stay inside one cache block
    int m_blockLength = 0;
    std::size_t m_outerBlockedStages = 0; // and inside one outer cache block
    int m_outerBlockLength = 0;
    // An odd power of two ends with one radix-2 stage: W^k for k < length / 2.
    bool m_finalRadix2 = false;
    std::vector<float> m_finalRe;
    std::vector<float> m_finalIm;
    // exp(-i*pi*k/length), k = 0 ... length / 2, for the real transform's split.
    std::vector<float> m_splitRe;
    std::vector<float> m_splitIm;
};
