#include "correlation/FftPlan.h"

#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

// The butterfly passes are compiled twice on x86-64, once for the baseline
// instruction set and once for AVX2, and the loader picks the one the
// processor runs; both give the same results up to float rounding.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define TW_VECTOR_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define TW_VECTOR_CLONES
#endif

namespace {

// A block of 4096 complex values in split form is 32 KB: the stages that stay
// inside one block run block by block while it sits in the first-level cache.
constexpr int kCacheBlockLength = 4096;

// Two float arrays per thread for the split real and imaginary parts; they
// grow to the longest transform a thread has run and are then reused.
struct SplitScratch {
    std::vector<float> re;
    std::vector<float> im;
};

SplitScratch& ScratchFor(int length)
{
    thread_local SplitScratch scratch;
    if (scratch.re.size() < std::size_t(length)) {
        scratch.re.resize(std::size_t(length));
        scratch.im.resize(std::size_t(length));
    }
    return scratch;
}

TW_VECTOR_CLONES
void Radix2Pass(float* re, float* im, int count)
{
    for (int i = 0; i < count; i += 2) {
        const float ar = re[i], ai = im[i];
        const float br = re[i + 1], bi = im[i + 1];
        re[i] = ar + br;
        im[i] = ai + bi;
        re[i + 1] = ar - br;
        im[i + 1] = ai - bi;
    }
}

// Four transforms of length 1 joined: no twiddles, only sums and differences.
// Input order within a group is bit-reversed: x0, x2, x1, x3.
TW_VECTOR_CLONES
void FirstRadix4Pass(float* re, float* im, int count)
{
    for (int i = 0; i < count; i += 4) {
        const float s0r = re[i] + re[i + 1], s0i = im[i] + im[i + 1];
        const float s1r = re[i] - re[i + 1], s1i = im[i] - im[i + 1];
        const float s2r = re[i + 2] + re[i + 3], s2i = im[i + 2] + im[i + 3];
        const float s3r = re[i + 2] - re[i + 3], s3i = im[i + 2] - im[i + 3];
        re[i] = s0r + s2r;
        im[i] = s0i + s2i;
        re[i + 2] = s0r - s2r;
        im[i + 2] = s0i - s2i;
        re[i + 1] = s1r + s3i;
        im[i + 1] = s1i - s3r;
        re[i + 3] = s1r - s3i;
        im[i + 3] = s1i + s3r;
    }
}

// Joins four forward transforms of length q into one of length 4q. The four
// inputs sit in bit-reversed order: the transforms of samples 4m, 4m+2, 4m+1
// and 4m+3. With W = exp(-2*pi*i/(4q)):
//   X[k + j*q] = A0 + (-i)^j W^k A1 + (-1)^j W^2k A2 + i^j W^3k A3.
TW_VECTOR_CLONES
void Radix4Pass(float* re, float* im, int count, int q, const float* twiddles)
{
    const float* __restrict w1r = twiddles;
    const float* __restrict w1i = twiddles + q;
    const float* __restrict w2r = twiddles + 2 * q;
    const float* __restrict w2i = twiddles + 3 * q;
    const float* __restrict w3r = twiddles + 4 * q;
    const float* __restrict w3i = twiddles + 5 * q;
    for (int base = 0; base < count; base += 4 * q) {
        float* __restrict r0 = re + base;
        float* __restrict r1 = r0 + q;
        float* __restrict r2 = r1 + q;
        float* __restrict r3 = r2 + q;
        float* __restrict i0 = im + base;
        float* __restrict i1 = i0 + q;
        float* __restrict i2 = i1 + q;
        float* __restrict i3 = i2 + q;
        for (int k = 0; k < q; ++k) {
            const float a0r = r0[k], a0i = i0[k];
            const float a2r = r1[k] * w2r[k] - i1[k] * w2i[k];
            const float a2i = r1[k] * w2i[k] + i1[k] * w2r[k];
            const float a1r = r2[k] * w1r[k] - i2[k] * w1i[k];
            const float a1i = r2[k] * w1i[k] + i2[k] * w1r[k];
            const float a3r = r3[k] * w3r[k] - i3[k] * w3i[k];
            const float a3i = r3[k] * w3i[k] + i3[k] * w3r[k];
            const float s0r = a0r + a2r, s0i = a0i + a2i;
            const float s1r = a0r - a2r, s1i = a0i - a2i;
            const float s2r = a1r + a3r, s2i = a1i + a3i;
            const float s3r = a1r - a3r, s3i = a1i - a3i;
            r0[k] = s0r + s2r;
            i0[k] = s0i + s2i;
            r2[k] = s0r - s2r;
            i2[k] = s0i - s2i;
            r1[k] = s1r + s3i;
            i1[k] = s1i - s3r;
            r3[k] = s1r - s3i;
            i3[k] = s1i + s3r;
        }
    }
}

int Log2Exact(int length)
{
    int bits = 0;
    while ((1 << bits) < length)
        ++bits;
    return bits;
}

} // namespace

std::shared_ptr<const CFftPlan> CFftPlan::ForLength(int length)
{
    if (length < 1 || (length & (length - 1)) != 0)
        return nullptr;
    static std::mutex mutex;
    static std::map<int, std::shared_ptr<const CFftPlan>> plans;
    const std::lock_guard<std::mutex> lock(mutex);
    auto& plan = plans[length];
    if (!plan)
        plan = std::make_shared<const CFftPlan>(length);
    return plan;
}

CFftPlan::CFftPlan(int length) : m_length(length)
{
    const int bits = Log2Exact(length);
    m_bitReversed.resize(std::size_t(length));
    for (int i = 0; i < length; ++i) {
        std::uint32_t reversed = 0;
        for (int b = 0; b < bits; ++b)
            reversed |= ((std::uint32_t(i) >> b) & 1u) << (bits - 1 - b);
        m_bitReversed[std::size_t(i)] = reversed;
    }

    m_blockLength = length < kCacheBlockLength ? length : kCacheBlockLength;
    int span = 1;
    if (bits % 2 == 1) {
        m_stages.push_back({0, 0});
        span = 2;
    }
    while (span < length) {
        const int q = span;
        m_stages.push_back({q, m_twiddles.size()});
        for (int power = 1; power <= 3; ++power) {
            std::vector<float> cosines(static_cast<std::size_t>(q));
            std::vector<float> sines(static_cast<std::size_t>(q));
            for (int k = 0; k < q; ++k) {
                const double angle = -2.0 * std::numbers::pi * double(power) * k / (4.0 * q);
                cosines[std::size_t(k)] = float(std::cos(angle));
                sines[std::size_t(k)] = float(std::sin(angle));
            }
            m_twiddles.insert(m_twiddles.end(), cosines.begin(), cosines.end());
            m_twiddles.insert(m_twiddles.end(), sines.begin(), sines.end());
        }
        span *= 4;
        if (span <= m_blockLength)
            m_blockedStages = m_stages.size();
    }
    if (!m_stages.empty() && m_stages.front().quarter == 0 && m_blockedStages == 0)
        m_blockedStages = 1;

    m_splitRe.resize(std::size_t(length) + 1);
    m_splitIm.resize(std::size_t(length) + 1);
    for (int k = 0; k <= length; ++k) {
        const double angle = -std::numbers::pi * k / double(length);
        m_splitRe[std::size_t(k)] = float(std::cos(angle));
        m_splitIm[std::size_t(k)] = float(std::sin(angle));
    }
}

void CFftPlan::RunStagesOnRange(float* re, float* im, int count, std::size_t firstStage,
                                std::size_t endStage) const
{
    for (std::size_t s = firstStage; s < endStage; ++s) {
        const Stage& stage = m_stages[s];
        if (stage.quarter == 0)
            Radix2Pass(re, im, count);
        else if (stage.quarter == 1)
            FirstRadix4Pass(re, im, count);
        else
            Radix4Pass(re, im, count, stage.quarter, m_twiddles.data() + stage.twiddles);
    }
}

void CFftPlan::RunStages(float* re, float* im) const
{
    for (int block = 0; block < m_length; block += m_blockLength)
        RunStagesOnRange(re + block, im + block, m_blockLength, 0, m_blockedStages);
    RunStagesOnRange(re, im, m_length, m_blockedStages, m_stages.size());
}

void CFftPlan::Transform(CComplexValue* data, int sign, float scale) const
{
    // The inverse is the conjugate of the forward transform of the conjugate,
    // so one set of forward twiddles serves both directions.
    const float imaginarySign = sign > 0 ? -1.0f : 1.0f;
    SplitScratch& scratch = ScratchFor(m_length);
    float* re = scratch.re.data();
    float* im = scratch.im.data();
    for (int i = 0; i < m_length; ++i) {
        const CComplexValue& value = data[m_bitReversed[std::size_t(i)]];
        re[i] = value.re;
        im[i] = imaginarySign * value.im;
    }
    RunStages(re, im);
    const float imaginaryScale = imaginarySign * scale;
    for (int i = 0; i < m_length; ++i)
        data[i] = CComplexValue(re[i] * scale, im[i] * imaginaryScale);
}

void CFftPlan::RealForward(const float* samples, int sampleCount, CComplexValue* spectrum,
                           float scale) const
{
    SplitScratch& scratch = ScratchFor(m_length);
    float* re = scratch.re.data();
    float* im = scratch.im.data();
    const auto sampleAt = [&](std::uint32_t n) { return n < std::uint32_t(sampleCount) ? samples[n] : 0.0f; };
    for (int i = 0; i < m_length; ++i) {
        const std::uint32_t pair = 2 * m_bitReversed[std::size_t(i)];
        re[i] = sampleAt(pair);
        im[i] = sampleAt(pair + 1);
    }
    RunStages(re, im);

    // Z = E + i*O, E and O the transforms of the even and odd samples:
    // E[k] = (Z[k] + conj Z[-k]) / 2, O[k] = -i (Z[k] - conj Z[-k]) / 2, and
    // X[k] = E[k] + exp(-i*pi*k/length) O[k].
    const float half = 0.5f * scale;
    for (int k = 0; k <= m_length; ++k) {
        const int index = k == m_length ? 0 : k;
        const int mirror = k == 0 ? 0 : m_length - k;
        const float zr = re[index], zi = im[index];
        const float cr = re[mirror], ci = -im[mirror];
        const float er = zr + cr, ei = zi + ci;
        const float orr = zi - ci, oi = cr - zr;
        const float wr = m_splitRe[std::size_t(k)], wi = m_splitIm[std::size_t(k)];
        spectrum[k] = CComplexValue((er + wr * orr - wi * oi) * half,
                                    (ei + wr * oi + wi * orr) * half);
    }
}
