#include "correlation/CrossCorrelator.h"

#include "correlation/CorrelationHost.h"
#include "correlation/CorrelationSizing.h"
#include "correlation/CorrelationThreadPool.h"
#include "correlation/FftPlan.h"
#include "correlation/VectorClones.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace {

// The window constants to the digits the window formulas are given with.
constexpr double kTwoPi = 6.28318530717958;
constexpr double kFourPi = 12.56637061435916;

// Largest transform half-length a correlation may ask for (2^29 points).
constexpr int kLargestHalfLength = 1 << 28;

// Peak picking never lists more peaks than "Peak Detection Number of Peaks"
// can ask for, whatever the method.
constexpr std::size_t kMostPeaks = 100;

// One segment's samples as floats, its mean removed (a DC offset of the
// logger's converter would otherwise dominate bin 0) and windowed. The sum of
// 16-bit samples is exact in 64-bit integers, so the mean is the same
// whatever the order of the additions.
TW_VECTOR_CLONES
void LoadSegment(std::span<const std::int16_t> recording, long long start, const float* weights, float* segment,
                 std::size_t n)
{
    const std::int16_t* samples = recording.data() + start;
    long long sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += samples[i];
    const float mean = float(double(sum) / double(n));
    if (weights) {
        for (std::size_t i = 0; i < n; ++i)
            segment[i] = (float(samples[i]) - mean) * weights[i];
    } else {
        for (std::size_t i = 0; i < n; ++i)
            segment[i] = float(samples[i]) - mean;
    }
}

// The segments are summed in groups of consecutive segments, each group's
// sums made on one thread segment after segment from spectra that never
// leave its core, and the groups' sums are then added in group order. The
// groups are the same whatever the threads, so no bit of a result depends on
// them. Eight groups keep the threads of an eight-core machine busy, and
// adding their sums costs little beside making them.
constexpr int kSegmentGroups = 8;
// The most memory the groups' sums made at one time may hold.
constexpr std::size_t kLargestPartialBytes = std::size_t(32) << 20;

// The first segment of a group; groups differ in size by one segment at most.
int GroupStart(int group, int groups, int segmentCount)
{
    return int((long long)(group) * segmentCount / groups);
}

// Bins a thread adds up at a time: two ranges per thread, so that they share
// out evenly, of at least 256 bins (a multiple of 64), so that each is worth
// the hand-over.
std::size_t BinsPerRange(std::size_t bins, int threads)
{
    const std::size_t wanted = (bins + 2 * std::size_t(threads) - 1) / (2 * std::size_t(threads));
    return std::max<std::size_t>(256, (wanted + 63) / 64 * 64);
}

// Adds one segment's auto and cross spectra (conj(X) * Y) to a group's sums,
// in double precision; the first segment of a group adds them to zero
// instead, whatever the sums held before.
TW_VECTOR_CLONES
void AddSpectraProducts(const CComplexValue* __restrict spectrum1, const CComplexValue* __restrict spectrum2,
                        std::size_t bins, bool first, double* __restrict autoSum1,
                        double* __restrict autoSum2, double* __restrict crossSumRe, double* __restrict crossSumIm)
{
    for (std::size_t k = 0; k < bins; ++k) {
        const double xr = spectrum1[k].re, xi = spectrum1[k].im;
        const double yr = spectrum2[k].re, yi = spectrum2[k].im;
        autoSum1[k] = (first ? 0.0 : autoSum1[k]) + (xr * xr + xi * xi);
        autoSum2[k] = (first ? 0.0 : autoSum2[k]) + (yr * yr + yi * yi);
        crossSumRe[k] = (first ? 0.0 : crossSumRe[k]) + (xr * yr + xi * yi);
        crossSumIm[k] = (first ? 0.0 : crossSumIm[k]) + (xr * yi - xi * yr);
    }
}

// Adds one of a group's sums, bins begin ... end-1, to the run's.
TW_VECTOR_CLONES
void AddPartialSums(const double* __restrict partial, std::size_t begin, std::size_t end, double* __restrict sums)
{
    for (std::size_t k = begin; k < end; ++k)
        sums[k] += partial[k];
}

// The window weights of a type and length, made once and shared by every run.
std::shared_ptr<const std::vector<float>> SharedWindowWeights(int windowType, int n)
{
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::shared_ptr<const std::vector<float>>> made;
    const std::lock_guard lock(mutex);
    auto& weights = made[{windowType, n}];
    if (!weights)
        weights = std::make_shared<const std::vector<float>>(CCrossCorrelator::WindowWeights(windowType, n));
    return weights;
}

// Index of the largest |real part|; the first of equal maxima.
std::size_t FirstLargestAbsoluteReal(const std::vector<CComplexValue>& values)
{
    std::size_t best = 0;
    float largest = -1.0f;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float magnitude = std::fabs(values[i].re);
        if (magnitude > largest) {
            largest = magnitude;
            best = i;
        }
    }
    return best;
}

// The curve runs from a source at logger 1 (element 0) to one at logger 2
// (element = curve length), so an element maps linearly onto the pipe.
float PositionAlongPipe(float pipeLength, int index, std::size_t curveLength)
{
    if (curveLength == 0)
        return 0.0f;
    return float(double(pipeLength) * index / double(curveLength));
}

CComplexValue Scaled(const CComplexValue& value, double factor)
{
    return {float(value.re * factor), float(value.im * factor)};
}

// hypot(re, im) is 0 exactly when both parts are.
bool IsZero(const CComplexValue& value)
{
    return value.re == 0.0f && value.im == 0.0f;
}

// The bins a band zeroes skip the costly call.
double Magnitude(const CComplexValue& value)
{
    if (IsZero(value))
        return 0.0;
    return std::hypot(double(value.re), double(value.im));
}

} // namespace

CCrossCorrelator::CCrossCorrelator(const CorrelationParameters& parameters,
                                   CCorrelationHost* host)
    : m_parameters(parameters), m_host(host)
{
}

std::vector<float> CCrossCorrelator::WindowWeights(int windowType, int n)
{
    std::vector<float> weights;
    if (n < 2 || windowType < 1 || windowType > 3)
        return weights;
    weights.resize(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        double w = 1.0;
        switch (windowType) {
        case 1: // Blackman
            w = 0.42 - 0.5 * std::cos(kTwoPi * i / (n - 1)) + 0.08 * std::cos(kFourPi * i / (n - 1));
            break;
        case 2: // Hamming
            w = 0.54 - 0.46 * std::cos(kTwoPi * i / (n - 1));
            break;
        case 3: // Hann, without its zero end points
            w = 0.5 - 0.5 * std::cos(kTwoPi * (i + 1) / (n + 1));
            break;
        }
        weights[std::size_t(i)] = float(w);
    }
    return weights;
}

void CCrossCorrelator::SetBandPosition(int bandIndex, int bandCount)
{
    m_bandIndex = bandIndex;
    m_bandCount = bandCount;
}

bool CCrossCorrelator::Fail(CorrelationError error)
{
    m_error = error;
    return false;
}

void CCrossCorrelator::ReportProgress(int percent) const
{
    if (m_host)
        m_host->SetProgress(percent);
}

int CCrossCorrelator::LagLimit() const
{
    return CorrelationSizing::LagLimit(m_parameters.pipeLength, m_parameters.soundVelocity,
                                       m_parameters.sampleRate);
}

bool CCrossCorrelator::CheckSizes(int sampleCount)
{
    const int n = m_parameters.fftHalfLength;
    if (n < 1 || n > kLargestHalfLength || (n & (n - 1)) != 0 || !(m_parameters.sampleRate > 0.0f))
        return Fail(CorrelationError::InvalidParameters);
    if (!(m_parameters.pipeLength > 0.0f) || !(m_parameters.soundVelocity > 0.0f))
        return Fail(CorrelationError::InvalidPipe);
    const int lags = LagLimit();
    if (lags < 1)
        return Fail(CorrelationError::NoLags);
    if (lags > n)
        return Fail(CorrelationError::InvalidParameters);
    const int segments = m_parameters.segmentCount;
    if (sampleCount < n || segments < 1)
        return Fail(CorrelationError::NoSegments);
    const int overlap = m_parameters.overlap;
    if (overlap != 0 && overlap != 25 && overlap != 50 && overlap != 75)
        return Fail(CorrelationError::InvalidParameters);
    if (CorrelationSizing::SegmentStart(segments - 1, n, overlap) + n > sampleCount)
        return Fail(CorrelationError::InvalidParameters);
    return true;
}

bool CCrossCorrelator::PrepareSegments(std::span<const std::int16_t> recording1,
                                       std::span<const std::int16_t> recording2)
{
    CCrossCorrelator prepared(m_parameters, m_host);
    prepared.m_band = m_band;
    prepared.SetBandPosition(m_bandIndex, m_bandCount);
    *this = std::move(prepared);
    const std::size_t samples = std::min(recording1.size(), recording2.size());
    const int sampleCount = samples > std::size_t(INT32_MAX) ? INT32_MAX : int(samples);
    if (!CheckSizes(sampleCount))
        return false;

    const int n = m_parameters.fftHalfLength;
    auto sums = std::make_shared<SpectrumSums>();
    sums->segmentCount = m_parameters.segmentCount;
    for (std::vector<double>* sum :
         {&sums->autoSum1, &sums->autoSum2, &sums->crossSumRe, &sums->crossSumIm})
        sum->assign(std::size_t(n) + 1, 0.0);
    if (!AccumulateSegments(recording1, recording2, *sums))
        return false;
    m_sums = std::move(sums);
    m_state = StateSegmentsPrepared;
    return true;
}

// A group's segments are loaded, transformed and their spectra added to the
// group's sums one after the other on one thread. The groups made at one time
// are the items of one loop over the pool; a run alone on its thread makes
// one group at a time, so that its sums stay in its core's cache. The groups'
// sums are then added to the run's in group order, the bins shared out in
// ranges.
bool CCrossCorrelator::AccumulateSegments(std::span<const std::int16_t> recording1,
                                          std::span<const std::int16_t> recording2,
                                          SpectrumSums& sums)
{
    const int n = m_parameters.fftHalfLength;
    const int count = m_parameters.segmentCount;
    const auto plan = CFftPlan::ForLength(n);
    if (!plan)
        return Fail(CorrelationError::TransformFailed);
    const auto weights = SharedWindowWeights(m_parameters.windowType, n);
    const SegmentGroupSource source{*plan, weights->empty() ? nullptr : weights->data(), {recording1, recording2}};
    CCorrelationThreadPool& pool = CCorrelationThreadPool::Shared();
    const std::size_t bins = std::size_t(n) + 1;
    const std::size_t rangeBins = BinsPerRange(bins, std::max(1, pool.GetThreadCount()));
    const int ranges = int((bins + rangeBins - 1) / rangeBins);
    const int groups = std::min(count, kSegmentGroups);
    const std::size_t partialSize = 4 * bins;
    const int byMemory = int(std::max<std::size_t>(1, kLargestPartialBytes / (partialSize * sizeof(double))));

    // Kept by each thread between runs: a run then starts on memory already
    // touched instead of on fresh pages. The items on other threads reach
    // this thread's sums through the pointer.
    thread_local std::vector<double> partials;
    for (int firstGroup = 0, made = 0; firstGroup < groups; firstGroup += made) {
        made = pool.GetThreadsWithoutJob() > 0 ? std::min(groups - firstGroup, byMemory) : 1;
        if (partials.size() < std::size_t(made) * partialSize)
            partials.resize(std::size_t(made) * partialSize);
        double* const partialSums = partials.data();
        const int first = GroupStart(firstGroup, groups, count);
        const int end = GroupStart(firstGroup + made, groups, count);
        for (int s = first; s < end; ++s)
            ReportProgress(10 + s * (40 / count));
        pool.ParallelFor(made, [&](int item) {
            const int group = firstGroup + item;
            SumSegmentGroup(source, GroupStart(group, groups, count), GroupStart(group + 1, groups, count),
                            partialSums + std::size_t(item) * partialSize);
        });
        pool.ParallelFor(ranges, [&](int range) {
            const std::size_t begin = std::size_t(range) * rangeBins;
            const std::size_t rangeEnd = std::min(bins, begin + rangeBins);
            for (int item = 0; item < made; ++item)
                AddGroupSums(partialSums + std::size_t(item) * partialSize, begin, rangeEnd, sums);
        });
        // One poll per segment, as the host expects; a stop is seen within
        // the groups made at one time.
        for (int s = first; s < end; ++s) {
            if (m_host && m_host->IsStopRequested()) {
                m_host->SignalDone();
                return Fail(CorrelationError::Stopped);
            }
        }
    }
    return true;
}

void CCrossCorrelator::SumSegmentGroup(const SegmentGroupSource& source, int first, int end, double* groupSums) const
{
    const int n = m_parameters.fftHalfLength;
    const std::size_t bins = std::size_t(n) + 1;
    // Forward transforms are scaled by 1 / 2N, the transform length.
    const float scale = 1.0f / float(TransformLength());
    thread_local std::vector<float> segment;
    thread_local std::vector<CComplexValue> spectra;
    segment.resize(std::size_t(n));
    spectra.resize(2 * bins);
    for (int s = first; s < end; ++s) {
        const long long start = CorrelationSizing::SegmentStart(s, n, m_parameters.overlap);
        for (int recording = 0; recording < 2; ++recording) {
            LoadSegment(source.recordings[recording], start, source.weights, segment.data(), std::size_t(n));
            source.plan.RealForward(segment.data(), n, spectra.data() + std::size_t(recording) * bins, scale);
        }
        AddSpectraProducts(spectra.data(), spectra.data() + bins, bins, s == first, groupSums, groupSums + bins,
                           groupSums + 2 * bins, groupSums + 3 * bins);
    }
}

void CCrossCorrelator::AddGroupSums(const double* groupSums, std::size_t begin, std::size_t end, SpectrumSums& sums)
{
    const std::size_t bins = sums.autoSum1.size();
    double* const runSums[] = {sums.autoSum1.data(), sums.autoSum2.data(), sums.crossSumRe.data(),
                               sums.crossSumIm.data()};
    for (std::size_t i = 0; i < 4; ++i)
        AddPartialSums(groupSums + i * bins, begin, end, runSums[i]);
}

// Every bin of a band's spectra depends on that bin's sums alone, so the
// bins are shared out over the pool in ranges; each bin is computed exactly
// as in one pass after the other.
bool CCrossCorrelator::ComputeSpectra()
{
    if (m_state != StateSegmentsPrepared || !m_sums)
        return Fail(CorrelationError::WrongState);
    const std::size_t length = std::size_t(TransformLength());
    m_autoSpectrum1.assign(length, 0.0f);
    m_autoSpectrum2.assign(length, 0.0f);
    m_crossSpectrum.assign(length, CComplexValue());
    m_coherence.assign(length, 0.0f);
    // Only the weighting that correlates both ways has a reverse function.
    if (m_parameters.weighting == 2)
        m_reverseCrossSpectrum.assign(length, CComplexValue());
    else
        m_reverseCrossSpectrum.clear();
    const KeptBins kept = BandBins();
    CCorrelationThreadPool& pool = CCorrelationThreadPool::Shared();
    const std::size_t rangeBins = BinsPerRange(length, std::max(1, pool.GetThreadCount()));
    pool.ParallelFor(int((length + rangeBins - 1) / rangeBins), [&](int range) {
        const std::size_t end = std::min(length, (std::size_t(range) + 1) * rangeBins);
        for (std::size_t k = std::size_t(range) * rangeBins; k < end; ++k)
            ComputeBin(int(k), kept);
    });
    ReportProgress(SpectraProgress());
    m_sums.reset();
    m_state = StateSpectraComputed;
    return true;
}

int CCrossCorrelator::SpectraProgress() const
{
    const int bandCount = m_bandCount > 0 ? m_bandCount : 1;
    const int count = m_parameters.segmentCount;
    return int(40.0 + 60.0 * (m_bandIndex + double(count - 1) / count) / bandCount);
}

CCrossCorrelator::KeptBins CCrossCorrelator::BandBins() const
{
    const int length = TransformLength();
    const auto binOf = [&](std::int32_t hertz) {
        const double bin = std::trunc(double(hertz) * length / double(m_parameters.sampleRate));
        return int(std::clamp(bin, 0.0, double(length)));
    };
    return {binOf(m_band.low), binOf(m_band.high)};
}

// The band keeps bins lowBin ... highBin-1 and their mirror images
// 2N-highBin ... 2N-lowBin-1 (the mirror range is one bin lower than the
// exact mirror; stored correlations were made this way). Every other bin is
// zero in every segment, so the averages are the run's sums where kept, and
// a bin the band drops stays zero throughout.
void CCrossCorrelator::ComputeBin(int k, const KeptBins& kept)
{
    const int n = m_parameters.fftHalfLength;
    const int length = TransformLength();
    if (k < kept.low || k >= length - kept.low || (k >= kept.high && k < length - kept.high))
        return;
    const SpectrumSums& sums = *m_sums;
    const bool mirrored = k > n;
    const std::size_t source = std::size_t(mirrored ? length - k : k);
    const std::size_t bin = std::size_t(k);
    const double reciprocal = 1.0 / sums.segmentCount;
    m_autoSpectrum1[bin] = float(sums.autoSum1[source] / sums.segmentCount);
    m_autoSpectrum2[bin] = float(sums.autoSum2[source] / sums.segmentCount);
    const double imaginary = mirrored ? -sums.crossSumIm[source] : sums.crossSumIm[source];
    m_crossSpectrum[bin] = CComplexValue(float(sums.crossSumRe[source] * reciprocal), float(imaginary * reciprocal));
    m_coherence[bin] = CoherenceOf(bin);
    if (m_parameters.weighting == 2)
        m_reverseCrossSpectrum[bin] = m_crossSpectrum[bin];
    WeightBin(bin);
}

float CCrossCorrelator::CoherenceOf(std::size_t k) const
{
    const double gxx = m_autoSpectrum1[k], gyy = m_autoSpectrum2[k];
    const double cross = Magnitude(m_crossSpectrum[k]);
    if (cross == 0.0 || gxx == 0.0 || gyy == 0.0)
        return 0.0f;
    const double inverseRoot = 1.0 / std::sqrt(gxx * gyy);
    return float(inverseRoot * inverseRoot * cross * cross);
}

// Weightings sharpen the correlation peak by flattening the spectrum:
// 1 and 2 divide by one logger's power, 3 by both (smoothed coherence
// transform), 4 keeps only the phase, 5 weights the phase by how coherent the
// bin is (maximum likelihood).
void CCrossCorrelator::WeightBin(std::size_t k)
{
    const int weighting = m_parameters.weighting;
    if (weighting < 1 || weighting > 5)
        return;
    CComplexValue& cross = m_crossSpectrum[k];
    const double gxx = m_autoSpectrum1[k], gyy = m_autoSpectrum2[k];
    // Only weightings 4 and 5 need |Gxy| itself; the others ask whether it
    // is 0, which it is exactly when both parts are.
    const bool crossZero = IsZero(cross);
    double factor = 0.0;
    switch (weighting) {
    case 2: {
        CComplexValue& reverse = m_reverseCrossSpectrum[k];
        reverse = gyy == 0.0 || IsZero(reverse) ? CComplexValue() : Scaled(reverse.Conjugate(), 1.0 / gyy);
        [[fallthrough]];
    }
    case 1:
        factor = gxx == 0.0 || crossZero ? 0.0 : 1.0 / gxx;
        break;
    case 3:
        factor = gxx == 0.0 || gyy == 0.0 || crossZero ? 0.0 : 1.0 / std::sqrt(gxx * gyy);
        break;
    case 4:
        factor = crossZero ? 0.0 : 1.0 / Magnitude(cross);
        break;
    case 5: {
        // A coherence of 1 or more (one segment, or rounding) would divide
        // by zero or turn the weight negative: such a bin carries nothing.
        const double coherence = m_coherence[k];
        const bool usable = gxx != 0.0 && gyy != 0.0 && !crossZero && coherence < 1.0;
        factor = usable ? coherence / ((1.0 - coherence) * Magnitude(cross)) : 0.0;
        break;
    }
    }
    cross = factor == 0.0 ? CComplexValue() : Scaled(cross, factor);
}

bool CCrossCorrelator::FindPeaks(const PeakSettings& settings)
{
    if (m_state != StateSpectraComputed)
        return Fail(CorrelationError::WrongState);
    const int n = m_parameters.fftHalfLength;
    // Only the real part of a correlation function is read: the band's mirror
    // range, one bin off, leaves an imaginary part that nothing uses.
    if (!RealPartOfInverseFFT(m_crossSpectrum, 1.0f, n))
        return Fail(CorrelationError::TransformFailed);
    if (m_parameters.weighting == 2 && !RealPartOfInverseFFT(m_reverseCrossSpectrum, 1.0f, n))
        return Fail(CorrelationError::TransformFailed);

    m_displaySpectrum1.assign(m_autoSpectrum1.begin(), m_autoSpectrum1.begin() + n);
    m_displaySpectrum2.assign(m_autoSpectrum2.begin(), m_autoSpectrum2.begin() + n);
    SuppressMidPeak(settings);
    if (!BuildCurve())
        return false;
    AttenuatePeaks(settings);
    m_peaks = PickPeaks(m_correlationCurve, settings, m_parameters.pipeLength);

    m_autoSpectrum1 = {};
    m_autoSpectrum2 = {};
    m_state = StatePeaksFound;
    return true;
}

void CCrossCorrelator::SuppressMidPeak(const PeakSettings& settings)
{
    if (!m_parameters.midPeakSuppression)
        return;
    // In float, as the width setting is stored: 4800 Hz * 0.01 s * 0.5 is then
    // exactly the 24 samples the setting means.
    const float width = m_parameters.sampleRate * settings.midpeakWidthSecs * 0.5f;
    const long long length = TransformLength();
    const bool reverse = !m_reverseCrossSpectrum.empty();
    const auto quarter = [&](long long m) {
        m_crossSpectrum[std::size_t(m)] *= 0.25f;
        if (reverse)
            m_reverseCrossSpectrum[std::size_t(m)] *= 0.25f;
    };
    for (long long m = 0; m < length && float(m) <= width; ++m)
        quarter(m);
    if (width >= 1.0f) {
        const long long first = std::max(0LL, length - (long long)std::min(width, float(length)));
        for (long long m = first; m < length; ++m)
            quarter(m);
    }
}

bool CCrossCorrelator::BuildCurve()
{
    const int n = m_parameters.fftHalfLength;
    const int lags = LagLimit();
    if (lags < 1)
        return Fail(CorrelationError::NoLags);
    if (lags > n)
        return Fail(CorrelationError::InvalidParameters);

    const std::vector<CComplexValue>* source = &m_crossSpectrum;
    bool reverseOrder = false;
    if (m_parameters.weighting == 2) {
        const bool forwardNegative = FirstLargestAbsoluteReal(m_crossSpectrum) >= std::size_t(n);
        const bool reverseNegative = FirstLargestAbsoluteReal(m_reverseCrossSpectrum) >= std::size_t(n);
        if (forwardNegative == reverseNegative)
            return Fail(CorrelationError::SameHalfMaxima);
        if (reverseNegative) {
            source = &m_reverseCrossSpectrum;
            reverseOrder = true;
        }
    }

    m_correlationCurve.clear();
    m_correlationCurve.reserve(2 * std::size_t(lags));
    int element = lags;
    for (int j = 0; j < 2 * lags; ++j) {
        if (element == 0)
            element = TransformLength() - 1;
        m_correlationCurve.push_back(std::fabs((*source)[std::size_t(element)].re));
        --element;
    }
    if (reverseOrder)
        std::reverse(m_correlationCurve.begin(), m_correlationCurve.end());
    m_curveFromReverse = reverseOrder;
    return true;
}

void CCrossCorrelator::AttenuatePeaks(const PeakSettings& settings)
{
    // In float, as the width setting is stored (4800 Hz * 0.01 s = 48).
    const float width = m_parameters.sampleRate * settings.normalPeakWidthSecs;
    const float limit = float(m_correlationCurve.size());
    const long long samples = std::isfinite(width) ? (long long)std::clamp(width, -limit, limit) : 0;
    AttenuateStrongestPeaks(m_correlationCurve, m_parameters.attenuationCount, samples);
}

void CCrossCorrelator::AttenuateStrongestPeaks(std::vector<float>& curve, int count, long long width)
{
    const auto size = static_cast<long long>(curve.size());
    // The index carries over from round to round: a curve of zeros quarters
    // the same place again.
    long long index = 0;
    for (int round = 0; round < count; ++round) {
        float largest = 0.0f;
        for (long long j = 0; j < size; ++j) {
            if (curve[std::size_t(j)] > largest) {
                largest = curve[std::size_t(j)];
                index = j;
            }
        }
        for (long long j = std::max(0LL, index - width); j < std::min(size, index + width); ++j)
            curve[std::size_t(j)] *= 0.25f;
    }
}

// Picks peaks on a copy of the curve, so the curve that is drawn keeps its
// values. Each peak's surroundings down to 20 % of it are cleared so that its
// flanks are not found again as peaks of their own.
std::vector<CorrelationPeak> CCrossCorrelator::PickPeaks(const std::vector<float>& curve,
                                                         const PeakSettings& settings,
                                                         float pipeLength)
{
    std::vector<CorrelationPeak> peaks;
    if (curve.empty())
        return peaks;
    std::vector<float> work = curve;
    const double threshold = 0.01 * double(std::uint32_t(settings.peakDetectionThreshold));
    double first = 0.0;
    for (;;) {
        float highest = 0.0f;
        std::size_t at = 0;
        for (std::size_t j = 0; j < work.size(); ++j) {
            if (work[j] >= highest) {
                highest = work[j];
                at = j;
            }
        }
        // Once nothing positive is left every further "peak" would be the
        // same empty point: the list ends, keeping at least the first entry.
        if (!peaks.empty() && !(highest > 0.0f))
            break;
        if (peaks.empty())
            first = highest;
        peaks.push_back({int(at), highest, PositionAlongPipe(pipeLength, int(at), curve.size())});

        const double clearBelow = 0.2 * double(highest);
        for (std::size_t j = at + 1; j-- > 0 && work[j] > clearBelow;)
            work[j] = 0.0f;
        for (std::size_t j = at + 1; j < work.size() && work[j] > clearBelow; ++j)
            work[j] = 0.0f;

        bool goOn = false;
        if (settings.peakDetectionMethod == 0)
            goOn = highest >= first * threshold;
        else if (settings.peakDetectionMethod == 1)
            goOn = int(peaks.size()) < settings.peakDetectionNumberOfPeaks;
        if (!goOn || !(highest > 0.0f) || peaks.size() >= kMostPeaks)
            break;
    }
    return peaks;
}

int CCrossCorrelator::LagOfCurveElement(int index) const
{
    const int lags = int(m_correlationCurve.size() / 2);
    return index < lags ? lags - index : -(index - lags + 1);
}

float CCrossCorrelator::PositionOfCurveElement(int index) const
{
    return PositionAlongPipe(m_parameters.pipeLength, index, m_correlationCurve.size());
}

double CCrossCorrelator::FloorLevel(const std::vector<float>& curve, float meanMagnitude,
                                    int& countAbove)
{
    double sum = 0.0;
    countAbove = 0;
    for (const float value : curve) {
        if (value >= meanMagnitude) {
            sum += value;
            ++countAbove;
        }
    }
    return countAbove == 0 ? 0.0 : sum / countAbove;
}

float CCrossCorrelator::ConfidenceOf(const std::vector<float>& curve, float meanMagnitude,
                                     float peakValue)
{
    int countAbove = 0;
    const double floor = FloorLevel(curve, meanMagnitude, countAbove);
    if (peakValue == 0.0f || countAbove == 0)
        return 0.0f;
    return float(100.0 - floor * (100.0 / double(peakValue)));
}

float CCrossCorrelator::ThresholdLevelOf(const std::vector<float>& curve, float meanMagnitude,
                                         float confidencePercent)
{
    int countAbove = 0;
    const double floor = FloorLevel(curve, meanMagnitude, countAbove);
    const double confidence = confidencePercent >= 100.0f ? 99.99 : double(confidencePercent);
    return float(floor * (100.0 / (100.0 - confidence)));
}

// After peak picking: how far a peak stands above the floor, 100 for a peak
// infinitely above it, 0 for a peak at the floor's level (or no floor at
// all). Before peak picking (spectra only): the mean non-zero coherence times
// 1000, the strongest real cross-spectrum bin becoming the one peak.
float CCrossCorrelator::GetFoundPeakConfidence(int peakNumber) const
{
    if (m_state != StatePeaksFound || peakNumber < 0 || std::size_t(peakNumber) >= m_peaks.size())
        return 0.0f;
    return ConfidenceOf(m_correlationCurve, GetMeanCorrelationMagnitude(), m_peaks[std::size_t(peakNumber)].value);
}

float CCrossCorrelator::GetPeakConfidence(int peakNumber)
{
    if (m_state == StatePeaksFound)
        return GetFoundPeakConfidence(peakNumber);
    if (m_state == StateSpectraComputed) {
        std::size_t best = 0;
        for (std::size_t k = 0; k < m_crossSpectrum.size(); ++k) {
            if (m_crossSpectrum[k].re >= m_crossSpectrum[best].re)
                best = k;
        }
        const float value = m_crossSpectrum.empty() ? 0.0f : m_crossSpectrum[best].re;
        m_peaks.assign(1, CorrelationPeak{int(best), value, 0.0f});
        double sum = 0.0;
        int count = 0;
        for (const float coherence : m_coherence) {
            if (coherence != 0.0f) {
                sum += coherence;
                ++count;
            }
        }
        return count == 0 ? 0.0f : float(sum / count * 1000.0);
    }
    return 0.0f;
}

float CCrossCorrelator::GetThresholdLevel(float confidencePercent) const
{
    if (m_state != StatePeaksFound)
        return 0.0f;
    return ThresholdLevelOf(m_correlationCurve, GetMeanCorrelationMagnitude(), confidencePercent);
}

// The floor must be measured on the same scale as the curve: the two
// functions of weighting 2 differ by the ratio of the loggers' powers, so the
// forward function's mean would make the confidence depend on which logger
// is the louder.
float CCrossCorrelator::GetMeanCorrelationMagnitude() const
{
    return MeanAbsoluteReal(m_curveFromReverse ? m_reverseCrossSpectrum : m_crossSpectrum);
}

bool CCrossCorrelator::GetDelay(int index, int kind, float& seconds) const
{
    const double rate = m_parameters.sampleRate;
    if (!(rate > 0.0))
        return false;
    int centre = 0;
    if (kind == 0) {
        const int length = int(m_correlationCurve.size());
        if (index <= 0 || index >= length)
            return false;
        centre = length / 2;
    } else if (kind == 1 || kind == 2) {
        if (index <= 0 || index >= TransformLength())
            return false;
        centre = m_parameters.fftHalfLength;
    } else {
        return false;
    }
    seconds = float(std::abs(double(index) - centre) / rate);
    return true;
}

bool CCrossCorrelator::GetFrequency(int bin, std::int16_t& hertz) const
{
    if (bin <= 0 || bin >= TransformLength())
        return false;
    hertz = std::int16_t(std::trunc(double(m_parameters.sampleRate) * bin / TransformLength()));
    return true;
}

float CCrossCorrelator::GetVelocity() const
{
    if (m_state != StatePeaksFound)
        return 0.0f;
    const int n = m_parameters.fftHalfLength;
    std::size_t strongest = 0;
    float largest = 0.0f;
    for (std::size_t i = 0; i < m_crossSpectrum.size(); ++i) {
        const float magnitude = std::fabs(m_crossSpectrum[i].re);
        if (magnitude >= largest) {
            largest = magnitude;
            strongest = i;
        }
    }
    // A correlation without any non-zero value (silent loggers) has no
    // strongest lag, so it implies no velocity.
    if (largest == 0.0f)
        return 0.0f;
    const int a = int(strongest);
    float delay = 0.0f;
    GetDelay(a <= n ? n - a : 3 * n - a, 1, delay);
    return delay == 0.0f ? 0.0f : float(double(m_parameters.pipeLength) / delay);
}
