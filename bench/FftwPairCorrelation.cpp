/*
 * Correlate hands out runs of segments through the atomic counter m_next. Work turns each segment
 * of a pair into two spectra, adds their products to the thread's own Scratch, and flushes these
 * into the pair's Sums under a mutex. The thread whose flush completes the segment count goes on
 * to BestBand, which has BandConfidence filter, weight, invert and pick peaks for each band. The
 * plans are made once and then run on every thread's own buffers. The counter, the sums and the
 * scratches belong to the object, so only one Correlate may run on it at a time.
 */
#include "FftwPairCorrelation.h"

#include "correlation/CorrelationSizing.h"
#include "correlation/CrossCorrelator.h"
#include "correlation/VectorClones.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>

namespace {

// Segments a thread takes at a time: few enough for the last ones of a job
// to spread over every thread.
constexpr int kSegmentsPerItem = 8;

template <typename T>
T* Allocate(std::size_t count)
{
    // FFTW's allocator keeps every buffer at the same alignment. The plans are run on buffers
    // other than those they were made with, which FFTW permits only when the alignment matches.
    return static_cast<T*>(fftwf_malloc(sizeof(T) * count));
}

// The loops around the transforms get the same compiler treatment as the
// engine's (this file is built with -O3, each loop also for AVX2), so the
// comparison is between the two designs, not between compiler settings.
TW_VECTOR_CLONES
void LoadWindowed(const std::int16_t* __restrict from, const float* __restrict weights, std::size_t n,
                  float* __restrict segment)
{
    // An integer sum keeps the mean free of the rounding that adding many floats would bring.
    long long sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += from[i];
    const float mean = float(double(sum) / double(n));
    if (weights) {
        for (std::size_t i = 0; i < n; ++i)
            segment[i] = (float(from[i]) - mean) * weights[i];
    } else {
        // Both branches write only the first n samples, so the zeros behind them in the segment
        // stay in place.
        for (std::size_t i = 0; i < n; ++i)
            segment[i] = float(from[i]) - mean;
    }
}

// Adds one segment's auto and cross spectra (interleaved bins) to sums.
TW_VECTOR_CLONES
void Accumulate(const float* __restrict x, const float* __restrict y, std::size_t bins, double* __restrict xx,
                double* __restrict yy, double* __restrict re, double* __restrict im)
{
    for (std::size_t k = 0; k < bins; ++k) {
        const double xr = x[2 * k], xi = x[2 * k + 1], yr = y[2 * k], yi = y[2 * k + 1];
        xx[k] += xr * xr + xi * xi;
        yy[k] += yr * yr + yi * yi;
        re[k] += xr * yr + xi * yi;
        // The cross spectrum is conj(x) * y: x = 1 + 2i and y = 3 + 4i add 11 to re and -2 to im.
        // With this sign a delay of the second recording shows up at a positive lag.
        im[k] += xr * yi - xi * yr;
    }
}

} // namespace

// A pair's spectra summed over its segments, bins 0 ... N.
struct CFftwPairCorrelation::Sums
{
    std::mutex mutex;
    std::vector<double> xx, yy, re, im;
    // Segments summed so far; reaching the segment count marks the pair as complete.
    int added = 0;

    void Reset(std::size_t bins)
    {
        for (std::vector<double>* sum : {&xx, &yy, &re, &im})
            sum->assign(bins, 0.0);
        added = 0;
    }
};

// One thread's buffers and its partial sums of the pair it works on.
struct CFftwPairCorrelation::Scratch
{
    explicit Scratch(int n)
        : segment(Allocate<float>(2 * std::size_t(n))), spectrum1(Allocate<float>(2 * std::size_t(n) + 2)),
          spectrum2(Allocate<float>(2 * std::size_t(n) + 2)), half(Allocate<float>(2 * std::size_t(n) + 2)),
          function(Allocate<float>(2 * std::size_t(n)))
    {
        // The upper half is zeroed once and never written again. This padding keeps a segment's
        // correlation from wrapping round onto the opposite lags.
        std::fill(segment, segment + 2 * std::size_t(n), 0.0f);
        partial.Reset(std::size_t(n) + 1);
        coherence.resize(std::size_t(n) + 1);
    }
    ~Scratch()
    {
        for (float* buffer : {segment, spectrum1, spectrum2, half, function})
            fftwf_free(buffer);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    float* segment;   // N samples, then N zeros
    float* spectrum1; // N + 1 complex bins, interleaved
    float* spectrum2;
    // A complex-to-real transform overwrites its input, so this is filled anew for every band.
    float* half;      // the inverse's input
    float* function;  // 2N lags
    Sums partial;
    // The pair the partial sums belong to, or -1 when there is nothing to flush.
    int pair = -1;
    std::vector<float> coherence;
    std::vector<float> curve;
};

CFftwPairCorrelation::CFftwPairCorrelation(const CorrelationParameters& parameters,
                                           std::vector<FrequencyBand> bands, const PeakSettings& peaks)
    : m_parameters(parameters), m_bands(std::move(bands)), m_peaks(peaks),
      m_weights(CCrossCorrelator::WindowWeights(parameters.windowType, parameters.fftHalfLength))
{
    const int length = 2 * m_parameters.fftHalfLength;
    // FFTW_MEASURE overwrites the arrays it plans on, so planning gets a scratch of its own that
    // is dropped afterwards. A working scratch would lose its zero padding.
    Scratch scratch(m_parameters.fftHalfLength);
    m_forward = fftwf_plan_dft_r2c_1d(length, scratch.segment,
                                      reinterpret_cast<fftwf_complex*>(scratch.spectrum1), FFTW_MEASURE);
    m_inverse = fftwf_plan_dft_c2r_1d(length, reinterpret_cast<fftwf_complex*>(scratch.half), scratch.function,
                                      FFTW_MEASURE);
}

CFftwPairCorrelation::~CFftwPairCorrelation()
{
    fftwf_destroy_plan(static_cast<fftwf_plan>(m_forward));
    fftwf_destroy_plan(static_cast<fftwf_plan>(m_inverse));
}

std::vector<CFftwPairCorrelation::Result> CFftwPairCorrelation::Correlate(const std::vector<Recordings>& pairs,
                                                                          int threads)
{
    std::vector<Result> results(pairs.size());
    // A refused setup gives an empty vector, not one default result per pair.
    if (m_parameters.weighting == 2 || m_parameters.segmentCount < 1 || !m_forward || !m_inverse)
        return {};
    const std::size_t bins = std::size_t(m_parameters.fftHalfLength) + 1;
    while (m_sums.size() < pairs.size())
        m_sums.push_back(std::make_unique<Sums>());
    for (std::size_t p = 0; p < pairs.size(); ++p)
        m_sums[p]->Reset(bins);
    threads = std::max(1, threads);
    while (m_scratch.size() < std::size_t(threads))
        m_scratch.push_back(std::make_unique<Scratch>(m_parameters.fftHalfLength));
    // Rounded up: 20 segments make (20 + 7) / 8 = 3 chunks, of 8, 8 and 4 segments.
    m_chunks = (m_parameters.segmentCount + kSegmentsPerItem - 1) / kSegmentsPerItem;
    m_next = 0;

    std::vector<std::thread> helpers;
    // The caller works with scratch 0 and helper t with scratch t, so no two threads share
    // buffers. t is captured by value because the loop goes on changing it.
    for (int t = 1; t < threads; ++t)
        helpers.emplace_back([&, t] { Work(pairs, *m_scratch[std::size_t(t)], results); });
    Work(pairs, *m_scratch[0], results);
    for (std::thread& helper : helpers)
        helper.join();
    return results;
}

// Takes items (a pair's run of segments) until none is left; the thread that
// adds a pair's last partial sums correlates the pair's bands.
void CFftwPairCorrelation::Work(const std::vector<Recordings>& pairs, Scratch& scratch, std::vector<Result>& results)
{
    const int n = m_parameters.fftHalfLength;
    const int count = m_parameters.segmentCount;
    const std::size_t bins = std::size_t(n) + 1;
    // Moves the partial sums into the pair's shared sums. It must run before the scratch turns to
    // another pair and once more at the end.
    const auto flush = [&] {
        if (scratch.pair < 0)
            return;
        Sums& sums = *m_sums[std::size_t(scratch.pair)];
        bool complete = false;
        {
            const std::lock_guard lock(sums.mutex);
            for (std::size_t k = 0; k < bins; ++k) {
                sums.xx[k] += scratch.partial.xx[k];
                sums.yy[k] += scratch.partial.yy[k];
                sums.re[k] += scratch.partial.re[k];
                sums.im[k] += scratch.partial.im[k];
            }
            sums.added += scratch.partial.added;
            // Decided under the lock, so exactly one thread sees the full count. Nobody adds to
            // the pair after that, which lets BestBand read the sums without the lock and write
            // the result slot alone.
            complete = sums.added == count;
        }
        scratch.partial.Reset(bins);
        if (complete)
            results[std::size_t(scratch.pair)] = BestBand(sums, scratch);
        scratch.pair = -1;
    };
    const int items = int(pairs.size()) * m_chunks;
    // Each item goes to one thread, and a thread's items only rise, so it never returns to a pair
    // it has flushed. With 3 chunks per pair, item 7 is pair 2, chunk 1: segments 8 to 15.
    for (int item = m_next++; item < items; item = m_next++) {
        const int pair = item / m_chunks;
        if (pair != scratch.pair) {
            flush();
            scratch.pair = pair;
        }
        const int first = (item % m_chunks) * kSegmentsPerItem;
        const int last = std::min(count, first + kSegmentsPerItem);
        for (int s = first; s < last; ++s) {
            const long long start = CorrelationSizing::SegmentStart(s, n, m_parameters.overlap);
            AddSegment(pairs[std::size_t(pair)].first, start, scratch, scratch.spectrum1);
            AddSegment(pairs[std::size_t(pair)].second, start, scratch, scratch.spectrum2);
            Sums& partial = scratch.partial;
            Accumulate(scratch.spectrum1, scratch.spectrum2, bins, partial.xx.data(), partial.yy.data(),
                       partial.re.data(), partial.im.data());
        }
        scratch.partial.added += last - first;
    }
    flush();
}

// Loads a segment (mean removed, windowed) and transforms it.
void CFftwPairCorrelation::AddSegment(std::span<const std::int16_t> samples, long long start, Scratch& scratch,
                                      float* spectrum) const
{
    // There is no bounds check here: the samples must reach at least fftHalfLength beyond start.
    LoadWindowed(samples.data() + start, m_weights.empty() ? nullptr : m_weights.data(),
                 std::size_t(m_parameters.fftHalfLength), scratch.segment);
    fftwf_execute_dft_r2c(static_cast<fftwf_plan>(m_forward), scratch.segment,
                          reinterpret_cast<fftwf_complex*>(spectrum));
}

CFftwPairCorrelation::Result CFftwPairCorrelation::BestBand(const Sums& sums, Scratch& scratch) const
{
    Result best;
    float bestConfidence = 0.0f;
    for (const FrequencyBand& band : m_bands) {
        float position = 0.0f;
        const float confidence = BandConfidence(sums, band, scratch, position);
        // The first band is taken whatever its confidence, and a tie goes to the later band: 40,
        // 60, 60 picks the third. Without bands the result stays 0, 0.
        if (&band == &m_bands.front() || confidence >= bestConfidence) {
            bestConfidence = confidence;
            best = {position, confidence};
        }
    }
    return best;
}

// The band's masked and weighted cross spectrum is not conjugate-symmetric
// (the kept mirror range sits one bin off), but only the real part of its
// inverse is used: that is the inverse of its conjugate-symmetric part,
// which one complex-to-real transform gives.
float CFftwPairCorrelation::BandConfidence(const Sums& sums, const FrequencyBand& band, Scratch& scratch,
                                           float& position) const
{
    const int n = m_parameters.fftHalfLength;
    const int length = 2 * n;
    const double rate = m_parameters.sampleRate;
    const auto binOf = [&](std::int32_t hertz) {
        // Clamped while still a double, so the conversion to int cannot overflow.
        return int(std::clamp(std::trunc(double(hertz) * length / rate), 0.0, double(length)));
    };
    const int lowBin = binOf(band.low), highBin = binOf(band.high);
    // Keeps [low, high) and [length - high, length - low). With length 16, low 2 and high 5 these
    // are bins 2 to 4 and 11 to 13.
    const auto kept = [&](int k) { return !(k < lowBin || k >= length - lowBin || (k >= highBin && k < length - highBin)); };
    const double scale = 1.0 / double(length);
    const double norm = scale * scale / m_parameters.segmentCount;
    const int weighting = m_parameters.weighting;
    for (int k = 0; k <= n; ++k) {
        const int mirror = k == 0 || k == n ? k : length - k;
        // Averaging a bin with its mirror gives the symmetric part. In the example above bins 3
        // and 4 count fully, while 2 and 5 count half because only one of each mirrored pair is
        // kept.
        const double share = 0.5 * (double(kept(k)) + double(kept(mirror)));
        const double gxx = sums.xx[std::size_t(k)] * norm, gyy = sums.yy[std::size_t(k)] * norm;
        const double re = sums.re[std::size_t(k)] * norm, im = sums.im[std::size_t(k)] * norm;
        const double magnitude = std::hypot(re, im);
        const bool any = magnitude != 0.0 && gxx != 0.0 && gyy != 0.0;
        const double coherence = any ? magnitude * magnitude / (gxx * gyy) : 0.0;
        scratch.coherence[std::size_t(k)] = float(share == 0.0 ? 0.0 : coherence);
        // Weighting 0 keeps this factor. The others divide by spectra, so a bin with a zero
        // divisor gets 0 instead of an infinity that would spread over all lags. Weighting 5 also
        // drops bins of coherence 1, where 1 - coherence is zero.
        double factor = 1.0;
        if (weighting == 1)
            factor = gxx != 0.0 && magnitude != 0.0 ? 1.0 / gxx : 0.0;
        else if (weighting == 3)
            factor = any ? 1.0 / std::sqrt(gxx * gyy) : 0.0;
        else if (weighting == 4)
            factor = magnitude != 0.0 ? 1.0 / magnitude : 0.0;
        else if (weighting == 5)
            factor = any && coherence < 1.0 ? coherence / ((1.0 - coherence) * magnitude) : 0.0;
        const double weight = share * factor;
        scratch.half[2 * k] = float(re * weight);
        scratch.half[2 * k + 1] = k == 0 || k == n ? 0.0f : float(im * weight);
    }
    fftwf_execute_dft_c2r(static_cast<fftwf_plan>(m_inverse), reinterpret_cast<fftwf_complex*>(scratch.half),
                          scratch.function);
    float* function = scratch.function;

    if (m_parameters.midPeakSuppression) {
        // Half the width, in samples, to each side of lag 0. A width of 3.5 damps lags 0 to 3 here
        // and -3 to -1, stored at the array's end, in the second loop.
        const float width = m_parameters.sampleRate * m_peaks.midpeakWidthSecs * 0.5f;
        for (int m = 0; m < length && float(m) <= width; ++m)
            function[m] *= 0.25f;
        if (width >= 1.0f)
            for (int m = std::max(0, length - int(std::min(width, float(length)))); m < length; ++m)
                function[m] *= 0.25f;
    }
    const int lags = CorrelationSizing::LagLimit(m_parameters.pipeLength, m_parameters.soundVelocity,
                                                 m_parameters.sampleRate);
    std::vector<float>& curve = scratch.curve;
    curve.clear();
    // The curve runs from the highest positive lag to the lowest negative one and leaves out lag
    // 0: for lags = 3 it holds 3, 2, 1, -1, -2, -3.
    for (int lag = lags; lag >= 1; --lag)
        curve.push_back(std::fabs(function[lag]));
    for (int m = length - 1; m >= length - lags; --m)
        curve.push_back(std::fabs(function[m]));
    const float width = m_parameters.sampleRate * m_peaks.normalPeakWidthSecs;
    const float limit = float(curve.size());
    CCrossCorrelator::AttenuateStrongestPeaks(curve, m_parameters.attenuationCount,
                                              (long long)std::clamp(width, -limit, limit));
    const std::vector<CorrelationPeak> peaks =
        CCrossCorrelator::PickPeaks(curve, m_peaks, m_parameters.pipeLength);
    // The mean covers all 2N lags, not just those the pipe allows, and is taken after the middle
    // was damped.
    double sum = 0.0;
    for (int m = 0; m < length; ++m)
        sum += std::fabs(double(function[m]));
    const float mean = float(sum / length);
    // Without a peak, position keeps the caller's value, 0 from BestBand.
    if (peaks.empty())
        return 0.0f;
    position = peaks.front().position;
    return CCrossCorrelator::ConfidenceOf(curve, mean, peaks.front().value);
}
