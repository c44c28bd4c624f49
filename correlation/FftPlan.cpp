#include "correlation/FftPlan.h"

#include "correlation/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <numbers>

// The butterfly passes contract products into sums (this file is built
// with -ffp-contract=fast), so their two clones agree up to float rounding.

namespace {

// A block of 4096 complex values in split form is 32 KB: the stages that stay
// inside one block run block by block while it sits in the first-level cache.
// The next stages do the same in blocks of 32768 values (256 KB), the size of
// a second-level cache.
constexpr int kCacheBlockLength = 4096;
constexpr int kOuterCacheBlockLength = 32768;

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

// The input of a transform as interleaved pairs of floats (real part, then
// imaginary part), those from floatCount on being zero, the imaginary parts
// multiplied by imaginarySign.
struct InterleavedInput {
    const float* data;
    std::uint32_t floatCount;
    float imaginarySign;
};

// Reads complex input, conjugated for the inverse transform.
struct ComplexSource {
    const CComplexValue* data;
    float imaginarySign;
    InterleavedInput Interleaved(int length) const
    {
        return {reinterpret_cast<const float*>(data), 2 * std::uint32_t(length), imaginarySign};
    }
    void operator()(std::uint32_t index, float& re, float& im) const
    {
        re = data[index].re;
        im = imaginarySign * data[index].im;
    }
};

// Reads real samples two at a time as one complex value (even sample real,
// odd sample imaginary).
struct RealPairSource {
    const float* samples;
    InterleavedInput Interleaved(int length) const { return {samples, 2 * std::uint32_t(length), 1.0f}; }
    void operator()(std::uint32_t index, float& re, float& im) const
    {
        re = samples[2 * index];
        im = samples[2 * index + 1];
    }
};

// The same where the samples from sampleCount on are zero padding.
struct PaddedRealPairSource {
    const float* samples;
    std::uint32_t sampleCount;
    InterleavedInput Interleaved(int) const { return {samples, sampleCount, 1.0f}; }
    float At(std::uint32_t n) const { return n < sampleCount ? samples[n] : 0.0f; }
    void operator()(std::uint32_t index, float& re, float& im) const
    {
        re = At(2 * index);
        im = At(2 * index + 1);
    }
};

typedef float Float8 __attribute__((vector_size(32), aligned(4), may_alias));

// Eight values from p on, in order or reversed (by reference: vector
// arguments and results would differ between the clones' calling
// conventions).
inline __attribute__((always_inline)) void LoadFloat8(const float* p, Float8& value)
{
    std::memcpy(&value, p, sizeof value);
}

inline __attribute__((always_inline)) void ReverseFloat8(Float8& value)
{
    value = __builtin_shufflevector(value, value, 7, 6, 5, 4, 3, 2, 1, 0);
}

inline __attribute__((always_inline)) void LoadReversedFloat8(const float* p, Float8& value)
{
    LoadFloat8(p, value);
    ReverseFloat8(value);
}

// Stores eight complex values from their real and imaginary parts.
inline __attribute__((always_inline)) void StoreInterleaved8(const Float8& re, const Float8& im,
                                                             CComplexValue* to)
{
    const Float8 low = __builtin_shufflevector(re, im, 0, 8, 1, 9, 2, 10, 3, 11);
    const Float8 high = __builtin_shufflevector(re, im, 4, 12, 5, 13, 6, 14, 7, 15);
    float* const out = reinterpret_cast<float*>(to);
    std::memcpy(out, &low, sizeof low);
    std::memcpy(out + 8, &high, sizeof high);
}

// The bit-reversal permutation fused with the first radix-4 stage (four
// transforms of length 1 joined: sums and differences only). Group g of the
// permuted array takes x[b], x[b + length/2], x[b + length/4] and
// x[b + 3*length/4], b being g with its bits reversed; walking b in order
// reads the input as four sequential streams.
template <typename Source>
void PermuteFirstRadix4(const Source& source, const std::uint32_t* reversed, int length, float* re,
                        float* im)
{
    const std::uint32_t quarter = std::uint32_t(length / 4);
    for (std::uint32_t b = 0; b < quarter; ++b) {
        float x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i;
        source(b, x0r, x0i);
        source(b + 2 * quarter, x1r, x1i);
        source(b + quarter, x2r, x2i);
        source(b + 3 * quarter, x3r, x3i);
        const float s0r = x0r + x1r, s0i = x0i + x1i;
        const float s1r = x0r - x1r, s1i = x0i - x1i;
        const float s2r = x2r + x3r, s2i = x2i + x3i;
        const float s3r = x2r - x3r, s3i = x2i - x3i;
        const std::size_t i = 4 * std::size_t(reversed[4 * b]);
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

// The same permutation and stage, eight groups at a time, for lengths of 256
// and more. With b = h * rows + m + l (l, h < 8, m a multiple of 8 below
// rows = length / 32), b reversed is rev3(l) * rows + reversed(m) + rev3(h):
// the eight h of one m read eight runs of eight consecutive values from each
// stream and write eight runs of eight consecutive groups, so both sides stay
// within a few cache lines where the plain loop writes every group to a line
// of its own. The sums and differences are the plain loop's, element by element.
constexpr int kTiledPermutationLength = 256;

// Eight consecutive complex values from `index` on.
inline __attribute__((always_inline)) void LoadComplex8(const InterleavedInput& input, std::uint32_t index,
                                                        Float8& re, Float8& im)
{
    const std::uint32_t first = 2 * index;
    Float8 a, b;
    if (first + 16 <= input.floatCount) {
        LoadFloat8(input.data + first, a);
        LoadFloat8(input.data + first + 8, b);
    } else if (first >= input.floatCount) {
        a = Float8{};
        b = Float8{};
    } else {
        float values[16];
        for (std::uint32_t i = 0; i < 16; ++i)
            values[i] = first + i < input.floatCount ? input.data[first + i] : 0.0f;
        LoadFloat8(values, a);
        LoadFloat8(values + 8, b);
    }
    re = __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14);
    im = __builtin_shufflevector(a, b, 1, 3, 5, 7, 9, 11, 13, 15) * input.imaginarySign;
}

// Writes element l of y0 ... y3 to to[l * stride ... l * stride + 3].
inline __attribute__((always_inline)) void StoreGroups(const Float8& y0, const Float8& y1, const Float8& y2,
                                                       const Float8& y3, float* to, std::size_t stride)
{
    const Float8 low02 = __builtin_shufflevector(y0, y2, 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 low13 = __builtin_shufflevector(y1, y3, 0, 8, 1, 9, 4, 12, 5, 13);
    const Float8 high02 = __builtin_shufflevector(y0, y2, 2, 10, 3, 11, 6, 14, 7, 15);
    const Float8 high13 = __builtin_shufflevector(y1, y3, 2, 10, 3, 11, 6, 14, 7, 15);
    const Float8 groups[4] = {
        __builtin_shufflevector(low02, low13, 0, 8, 1, 9, 2, 10, 3, 11),   // l = 0, 1
        __builtin_shufflevector(high02, high13, 0, 8, 1, 9, 2, 10, 3, 11), // l = 2, 3
        __builtin_shufflevector(low02, low13, 4, 12, 5, 13, 6, 14, 7, 15), // l = 4, 5
        __builtin_shufflevector(high02, high13, 4, 12, 5, 13, 6, 14, 7, 15), // l = 6, 7
    };
    const auto* values = reinterpret_cast<const float*>(groups);
    for (std::size_t l = 0; l < 8; ++l)
        std::memcpy(to + l * stride, values + 4 * l, 4 * sizeof(float));
}

// The eight rows of a tile are a power of two apart and share a few cache
// sets, so the tile is made in a local buffer and each row is then written
// out whole, never a line at a time in parts.
TW_VECTOR_CLONES
void PermuteFirstRadix4Tiled(const InterleavedInput& input, const std::uint32_t* reversed, int length, float* re,
                             float* im)
{
    static constexpr std::uint32_t kReversed3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    constexpr std::size_t kRow = 32; // eight groups of four
    const std::uint32_t quarter = std::uint32_t(length / 4);
    const std::uint32_t rows = quarter / 8;
    alignas(32) float tileRe[8 * kRow];
    alignas(32) float tileIm[8 * kRow];
    for (std::uint32_t m = 0; m < rows; m += 8) {
        const std::uint32_t column = reversed[4 * m];
        for (std::uint32_t h = 0; h < 8; ++h) {
            const std::uint32_t b = h * rows + m;
            Float8 x0r, x0i, x1r, x1i, x2r, x2i, x3r, x3i;
            LoadComplex8(input, b, x0r, x0i);
            LoadComplex8(input, b + 2 * quarter, x1r, x1i);
            LoadComplex8(input, b + quarter, x2r, x2i);
            LoadComplex8(input, b + 3 * quarter, x3r, x3i);
            const Float8 s0r = x0r + x1r, s0i = x0i + x1i;
            const Float8 s1r = x0r - x1r, s1i = x0i - x1i;
            const Float8 s2r = x2r + x3r, s2i = x2i + x3i;
            const Float8 s3r = x2r - x3r, s3i = x2i - x3i;
            // Row l of the tile, group rev3(h) of the row.
            const std::size_t at = 4 * std::size_t(kReversed3[h]);
            StoreGroups(s0r + s2r, s1r + s3i, s0r - s2r, s1r - s3i, tileRe + at, kRow);
            StoreGroups(s0i + s2i, s1i - s3r, s0i - s2i, s1i + s3r, tileIm + at, kRow);
        }
        for (std::uint32_t l = 0; l < 8; ++l) {
            const std::size_t to = 4 * (std::size_t(kReversed3[l]) * rows + column);
            std::memcpy(re + to, tileRe + l * kRow, kRow * sizeof(float));
            std::memcpy(im + to, tileIm + l * kRow, kRow * sizeof(float));
        }
    }
}

template <typename Source>
void Gather(const Source& source, const std::uint32_t* reversed, int count, float* re, float* im)
{
    for (int i = 0; i < count; ++i)
        source(reversed[i], re[i], im[i]);
}

// Joins four forward transforms of length q into one of length 4q. The four
// inputs sit in bit-reversed order: the transforms of samples 4m, 4m+2, 4m+1
// and 4m+3. With W = exp(-2*pi*i/(4q)):
//   X[k + j*q] = A0 + (-i)^j W^k A1 + (-1)^j W^2k A2 + i^j W^3k A3.
// The quarters never overlap, which the restrict qualifiers tell the
// compiler so that it vectorises the loop over k.
inline __attribute__((always_inline)) void Radix4Butterflies(
    float* __restrict r0, float* __restrict r1, float* __restrict r2, float* __restrict r3,
    float* __restrict i0, float* __restrict i1, float* __restrict i2, float* __restrict i3,
    const float* __restrict w1r, const float* __restrict w1i, const float* __restrict w2r,
    const float* __restrict w2i, const float* __restrict w3r, const float* __restrict w3i, int q)
{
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

// Four floats as one vector value; unaligned and free to alias float data.
typedef float Float4 __attribute__((vector_size(16), aligned(4), may_alias));

// The stage of q = 4: the loop over k is one vector wide, so each block of 16
// runs as whole vectors instead of through the general loop's remainder path.
TW_VECTOR_CLONES
void Radix4PassOfFour(float* re, float* im, int count, const float* twiddles)
{
    const auto load = [](const float* p) { return *reinterpret_cast<const Float4*>(p); };
    const Float4 w1r = load(twiddles), w1i = load(twiddles + 4);
    const Float4 w2r = load(twiddles + 8), w2i = load(twiddles + 12);
    const Float4 w3r = load(twiddles + 16), w3i = load(twiddles + 20);
    for (int base = 0; base < count; base += 16) {
        auto* r = reinterpret_cast<Float4*>(re + base);
        auto* i = reinterpret_cast<Float4*>(im + base);
        const Float4 a0r = r[0], a0i = i[0];
        const Float4 a2r = r[1] * w2r - i[1] * w2i, a2i = r[1] * w2i + i[1] * w2r;
        const Float4 a1r = r[2] * w1r - i[2] * w1i, a1i = r[2] * w1i + i[2] * w1r;
        const Float4 a3r = r[3] * w3r - i[3] * w3i, a3i = r[3] * w3i + i[3] * w3r;
        const Float4 s0r = a0r + a2r, s0i = a0i + a2i;
        const Float4 s1r = a0r - a2r, s1i = a0i - a2i;
        const Float4 s2r = a1r + a3r, s2i = a1i + a3i;
        const Float4 s3r = a1r - a3r, s3i = a1i - a3i;
        r[0] = s0r + s2r;
        i[0] = s0i + s2i;
        r[2] = s0r - s2r;
        i[2] = s0i - s2i;
        r[1] = s1r + s3i;
        i[1] = s1i - s3r;
        r[3] = s1r - s3i;
        i[3] = s1i + s3r;
    }
}

TW_VECTOR_CLONES
void Radix4Pass(float* re, float* im, int count, int q, const float* twiddles)
{
    if (q == 4) {
        Radix4PassOfFour(re, im, count, twiddles);
        return;
    }
    const float* w = twiddles;
    for (int base = 0; base < count; base += 4 * q) {
        float* r = re + base;
        float* i = im + base;
        Radix4Butterflies(r, r + q, r + 2 * q, r + 3 * q, i, i + q, i + 2 * q, i + 3 * q, w,
                          w + q, w + 2 * q, w + 3 * q, w + 4 * q, w + 5 * q, q);
    }
}

// Joins the transforms of the even and the odd samples, each of length half.
inline __attribute__((always_inline)) void Radix2Butterflies(
    float* __restrict r0, float* __restrict r1, float* __restrict i0, float* __restrict i1,
    const float* __restrict wr, const float* __restrict wi, int half)
{
    for (int k = 0; k < half; ++k) {
        const float tr = r1[k] * wr[k] - i1[k] * wi[k];
        const float ti = r1[k] * wi[k] + i1[k] * wr[k];
        r1[k] = r0[k] - tr;
        i1[k] = i0[k] - ti;
        r0[k] = r0[k] + tr;
        i0[k] = i0[k] + ti;
    }
}

TW_VECTOR_CLONES
void FinalRadix2Pass(float* re, float* im, int half, const float* wr, const float* wi)
{
    Radix2Butterflies(re, re + half, im, im + half, wr, wi, half);
}

// The last radix-4 stage of a complex transform (one block of 4q), writing
// its results straight into the caller's interleaved values, scaled.
inline __attribute__((always_inline)) void Radix4ButterfliesToInterleaved(
    const float* __restrict r0, const float* __restrict r1, const float* __restrict r2,
    const float* __restrict r3, const float* __restrict i0, const float* __restrict i1,
    const float* __restrict i2, const float* __restrict i3, const float* __restrict w1r,
    const float* __restrict w1i, const float* __restrict w2r, const float* __restrict w2i,
    const float* __restrict w3r, const float* __restrict w3i, int q, float scale,
    float imaginaryScale, CComplexValue* __restrict d0, CComplexValue* __restrict d1,
    CComplexValue* __restrict d2, CComplexValue* __restrict d3)
{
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
        d0[k] = CComplexValue((s0r + s2r) * scale, (s0i + s2i) * imaginaryScale);
        d2[k] = CComplexValue((s0r - s2r) * scale, (s0i - s2i) * imaginaryScale);
        d1[k] = CComplexValue((s1r + s3i) * scale, (s1i - s3r) * imaginaryScale);
        d3[k] = CComplexValue((s1r - s3i) * scale, (s1i + s3r) * imaginaryScale);
    }
}

TW_VECTOR_CLONES
void LastRadix4ToInterleaved(const float* re, const float* im, int q, const float* w, float scale,
                             float imaginaryScale, CComplexValue* data)
{
    Radix4ButterfliesToInterleaved(re, re + q, re + 2 * q, re + 3 * q, im, im + q, im + 2 * q,
                                   im + 3 * q, w, w + q, w + 2 * q, w + 3 * q, w + 4 * q, w + 5 * q,
                                   q, scale, imaginaryScale, data, data + q, data + 2 * q,
                                   data + 3 * q);
}

inline __attribute__((always_inline)) void Radix2ButterfliesToInterleaved(
    const float* __restrict r0, const float* __restrict r1, const float* __restrict i0,
    const float* __restrict i1, const float* __restrict wr, const float* __restrict wi, int half,
    float scale, float imaginaryScale, CComplexValue* __restrict d0, CComplexValue* __restrict d1)
{
    for (int k = 0; k < half; ++k) {
        const float tr = r1[k] * wr[k] - i1[k] * wi[k];
        const float ti = r1[k] * wi[k] + i1[k] * wr[k];
        d0[k] = CComplexValue((r0[k] + tr) * scale, (i0[k] + ti) * imaginaryScale);
        d1[k] = CComplexValue((r0[k] - tr) * scale, (i0[k] - ti) * imaginaryScale);
    }
}

TW_VECTOR_CLONES
void LastRadix2ToInterleaved(const float* re, const float* im, int half, const float* wr,
                             const float* wi, float scale, float imaginaryScale, CComplexValue* data)
{
    Radix2ButterfliesToInterleaved(re, re + half, im, im + half, wr, wi, half, scale,
                                   imaginaryScale, data, data + half);
}

TW_VECTOR_CLONES
void StoreInterleaved(const float* __restrict re, const float* __restrict im, int count,
                      float scale, float imaginaryScale, CComplexValue* __restrict data)
{
    for (int i = 0; i < count; ++i)
        data[i] = CComplexValue(re[i] * scale, im[i] * imaginaryScale);
}

// Z = E + i*O, E and O the transforms of the even and odd samples:
// E[k] = (Z[k] + conj Z[-k]) / 2, O[k] = -i (Z[k] - conj Z[-k]) / 2 and
// X[k] = E[k] + W^k O[k] with W = exp(-i*pi/length). Bin length - k follows
// from the same E and O: X[length - k] = conj(E[k] - W^k O[k]). T is a float
// or a vector of them, one bin k per element, so every bin is computed by the
// same operations in either form.
template <typename T>
inline __attribute__((always_inline)) void SplitBins(const T& ar, const T& ai, const T& br, const T& bi,
                                                     const T& wr, const T& wi, float half, T& xr, T& xi, T& yr,
                                                     T& yi)
{
    const T er = ar + br, ei = ai - bi;
    const T orr = ai + bi, oi = br - ar;
    const T tr = wr * orr - wi * oi;
    const T ti = wr * oi + wi * orr;
    xr = (er + tr) * half;
    xi = (ei + ti) * half;
    yr = (er - tr) * half;
    yi = (ti - ei) * half;
}

// Bins k and length - k are made together from the values at k and at
// length - k: eight bins k at a time, the eight mirror bins read and written
// as vectors in reversed order. Each product is rounded before it is added,
// as the scalar loop always computed them: fused multiply-adds would change
// the spectra's last bits.
TW_VECTOR_CLONES __attribute__((optimize("fp-contract=off")))
void SplitRealSpectrum(const float* __restrict re, const float* __restrict im, int length,
                       const float* __restrict wr, const float* __restrict wi, float scale,
                       CComplexValue* __restrict spectrum)
{
    spectrum[0] = CComplexValue((re[0] + im[0]) * scale, 0.0f);
    spectrum[length] = CComplexValue((re[0] - im[0]) * scale, 0.0f);
    const float half = 0.5f * scale;
    const int middle = length / 2;
    int k = 1;
    for (; k + 8 <= middle; k += 8) {
        const int mirror = length - k - 7;
        Float8 ar, ai, br, bi, cr, ci, xr, xi, yr, yi;
        LoadFloat8(re + k, ar);
        LoadFloat8(im + k, ai);
        LoadReversedFloat8(re + mirror, br);
        LoadReversedFloat8(im + mirror, bi);
        LoadFloat8(wr + k, cr);
        LoadFloat8(wi + k, ci);
        SplitBins(ar, ai, br, bi, cr, ci, half, xr, xi, yr, yi);
        StoreInterleaved8(xr, xi, spectrum + k);
        ReverseFloat8(yr);
        ReverseFloat8(yi);
        StoreInterleaved8(yr, yi, spectrum + mirror);
    }
    for (; k <= middle; ++k) {
        float xr, xi, yr, yi;
        SplitBins(re[k], im[k], re[length - k], im[length - k], wr[k], wi[k], half, xr, xi, yr, yi);
        spectrum[k] = CComplexValue(xr, xi);
        spectrum[length - k] = CComplexValue(yr, yi);
    }
}

// The reverse of SplitBins: with E[k] = X[k] + conj X[length - k] and
// P[k] = V^k (X[k] - conj X[length - k]), V = exp(i*pi/length) the conjugate
// of the split's twiddle (wr, wi), the half-length input is Z[k] = E + i P,
// whose inverse holds the even values as real and the odd ones as imaginary
// parts, and Z[length - k] = conj E + i conj P.
inline void FoldBins(const CComplexValue& a, const CComplexValue& b, float wr, float wi, CComplexValue& z,
                     CComplexValue& mirror)
{
    const float er = a.re + b.re, ei = a.im - b.im;
    const float dr = a.re - b.re, di = a.im + b.im;
    const float pRe = wr * dr + wi * di;
    const float pIm = wr * di - wi * dr;
    z = CComplexValue(er - pIm, ei + pRe);
    mirror = CComplexValue(er + pIm, pRe - ei);
}

int Log2Exact(int length)
{
    int bits = 0;
    while ((1 << bits) < length)
        ++bits;
    return bits;
}

// cos and sin of -2*pi*k*step/period for k < count, each from its own angle
// in double precision.
void AppendRoots(std::vector<float>& cosines, std::vector<float>& sines, int count, double step,
                 double period)
{
    for (int k = 0; k < count; ++k) {
        const double angle = -2.0 * std::numbers::pi * step * k / period;
        cosines.push_back(float(std::cos(angle)));
        sines.push_back(float(std::sin(angle)));
    }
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

    // Stage plan: the first radix-4 stage is fused with the permutation, the
    // following ones join blocks of 4q, and an odd power of two ends with one
    // radix-2 stage over the whole array.
    m_blockLength = std::min(length, kCacheBlockLength);
    m_outerBlockLength = std::min(length, kOuterCacheBlockLength);
    for (int q = 4; 4 * q <= length; q *= 4) {
        m_quarters.push_back(q);
        m_twiddleOffsets.push_back(m_twiddles.size());
        for (int power = 1; power <= 3; ++power) {
            std::vector<float> cosines, sines;
            AppendRoots(cosines, sines, q, power, 4.0 * q);
            m_twiddles.insert(m_twiddles.end(), cosines.begin(), cosines.end());
            m_twiddles.insert(m_twiddles.end(), sines.begin(), sines.end());
        }
        if (4 * q <= m_blockLength)
            m_blockedStages = m_quarters.size();
        if (4 * q <= m_outerBlockLength)
            m_outerBlockedStages = m_quarters.size();
    }
    m_finalRadix2 = bits % 2 == 1;
    if (m_finalRadix2)
        AppendRoots(m_finalRe, m_finalIm, length / 2, 1.0, length);
    AppendRoots(m_splitRe, m_splitIm, length / 2 + 1, 1.0, 2.0 * length);
}

template <typename Source>
void CFftPlan::Run(const Source& source, float* re, float* im, bool leaveLastStage) const
{
    // The stage left out is the final radix-2 stage when there is one, else
    // the last radix-4 stage.
    const bool leaveRadix2 = leaveLastStage && m_finalRadix2;
    const std::size_t stageCount =
        m_quarters.size() - (leaveLastStage && !m_finalRadix2 ? 1 : 0);
    const std::size_t blockedCount = std::min(m_blockedStages, stageCount);
    const std::size_t outerBlockedCount = std::min(m_outerBlockedStages, stageCount);
    const std::uint32_t* reversed = m_bitReversed.data();
    if (m_length >= kTiledPermutationLength)
        PermuteFirstRadix4Tiled(source.Interleaved(m_length), reversed, m_length, re, im);
    else if (m_length >= 4)
        PermuteFirstRadix4(source, reversed, m_length, re, im);
    else
        Gather(source, reversed, m_length, re, im);
    for (int outer = 0; outer < m_length; outer += m_outerBlockLength) {
        for (int block = outer; block < outer + m_outerBlockLength; block += m_blockLength) {
            for (std::size_t s = 0; s < blockedCount; ++s)
                Radix4Pass(re + block, im + block, m_blockLength, m_quarters[s],
                           m_twiddles.data() + m_twiddleOffsets[s]);
        }
        for (std::size_t s = blockedCount; s < outerBlockedCount; ++s)
            Radix4Pass(re + outer, im + outer, m_outerBlockLength, m_quarters[s],
                       m_twiddles.data() + m_twiddleOffsets[s]);
    }
    for (std::size_t s = outerBlockedCount; s < stageCount; ++s)
        Radix4Pass(re, im, m_length, m_quarters[s], m_twiddles.data() + m_twiddleOffsets[s]);
    if (m_finalRadix2 && !leaveRadix2)
        FinalRadix2Pass(re, im, m_length / 2, m_finalRe.data(), m_finalIm.data());
}

void CFftPlan::Transform(CComplexValue* data, int sign, float scale) const
{
    // The inverse is the conjugate of the forward transform of the conjugate,
    // so one set of forward twiddles serves both directions.
    const float imaginarySign = sign > 0 ? -1.0f : 1.0f;
    const float imaginaryScale = imaginarySign * scale;
    SplitScratch& scratch = ScratchFor(m_length);
    float* re = scratch.re.data();
    float* im = scratch.im.data();
    // The last stage writes the interleaved result itself, saving a pass.
    const bool fuseLast = m_finalRadix2 || !m_quarters.empty();
    Run(ComplexSource{data, imaginarySign}, re, im, fuseLast);
    if (m_finalRadix2)
        LastRadix2ToInterleaved(re, im, m_length / 2, m_finalRe.data(), m_finalIm.data(), scale,
                                imaginaryScale, data);
    else if (fuseLast)
        LastRadix4ToInterleaved(re, im, m_quarters.back(), m_twiddles.data() + m_twiddleOffsets.back(),
                                scale, imaginaryScale, data);
    else
        StoreInterleaved(re, im, m_length, scale, imaginaryScale, data);
}

void CFftPlan::RealForward(const float* samples, int sampleCount, CComplexValue* spectrum,
                           float scale) const
{
    SplitScratch& scratch = ScratchFor(m_length);
    float* re = scratch.re.data();
    float* im = scratch.im.data();
    if (sampleCount >= 2 * m_length)
        Run(RealPairSource{samples}, re, im, false);
    else
        Run(PaddedRealPairSource{samples, std::uint32_t(sampleCount)}, re, im, false);
    SplitRealSpectrum(re, im, m_length, m_splitRe.data(), m_splitIm.data(), scale, spectrum);
}

void CFftPlan::RealInverse(const CComplexValue* spectrum, CComplexValue* pairs, float scale) const
{
    const int middle = m_length / 2;
    pairs[0] = CComplexValue(spectrum[0].re + spectrum[m_length].re, spectrum[0].re - spectrum[m_length].re);
    for (int k = 1; k < middle; ++k)
        FoldBins(spectrum[k], spectrum[m_length - k], m_splitRe[std::size_t(k)], m_splitIm[std::size_t(k)],
                 pairs[k], pairs[m_length - k]);
    // A length of two or more, a power of two, has a middle bin that is its
    // own mirror.
    if (middle > 0) {
        CComplexValue unused;
        FoldBins(spectrum[middle], spectrum[middle], m_splitRe[std::size_t(middle)],
                 m_splitIm[std::size_t(middle)], pairs[middle], unused);
    }
    Transform(pairs, 1, scale);
}
