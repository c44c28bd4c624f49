/*
 * Turns a pipe and a recording into correlation sizes. LagLimit gives the travel time in samples,
 * FftHalfLength derives the segment length N from it, and the segment functions lay out segments
 * of N over the recording. The functions keep no state, and N = 0 passes through SegmentCount as
 * no segments.
 */
#include "correlation/CorrelationSizing.h"

#include "correlation/FftBase.h"

#include <cmath>

namespace {

// Beyond this the transform would need gigabytes per segment.
constexpr int kLargestLagLimit = 1 << 26;

} // namespace

int CorrelationSizing::LagLimit(float pipeLength, float soundVelocity, float sampleRate)
{
    // Written as negated comparisons so that a NaN also ends here.
    if (!(pipeLength > 0.0f) || !(soundVelocity > 0.0f) || !(sampleRate > 0.0f))
        return 0;
    const double samples = std::trunc(double(pipeLength) * double(sampleRate) / double(soundVelocity));
    // One above the limit marks a pipe too long or an overflow; FftHalfLength turns it into 0.
    if (!std::isfinite(samples) || samples > double(kLargestLagLimit))
        return kLargestLagLimit + 1;
    return int(samples);
}

int CorrelationSizing::FftHalfLength(float pipeLength, float soundVelocity, float sampleRate)
{
    const int lags = LagLimit(pipeLength, soundVelocity, sampleRate);
    if (lags > kLargestLagLimit)
        return 0;
    // 1000 lags: Log2 gives 9, so N = 1 << 12 = 4096. The largest limit gives 1 << 29, which still
    // fits an int.
    const int length = 1 << (CFftBase::Log2(lags) + 3);
    return length < 2048 ? 2048 : length;
}

int CorrelationSizing::SegmentStep(int fftHalfLength, int overlap)
{
    if (overlap == 0)
        return fftHalfLength;
    return int(static_cast<long long>(fftHalfLength) * (100 - overlap) / 100 - 1);
}

long long CorrelationSizing::SegmentStart(int segment, int fftHalfLength, int overlap)
{
    return static_cast<long long>(segment) * SegmentStep(fftHalfLength, overlap);
}

int CorrelationSizing::SegmentCount(int sampleCount, int fftHalfLength, int overlap)
{
    if (fftHalfLength < 1 || sampleCount < fftHalfLength)
        return 0;
    switch (overlap) {
    case 0:
        return sampleCount / fftHalfLength;
    case 25:
    case 75: {
        // N = 2048 at 25%: step 1535, so 8192 samples hold 6144 / 1535 + 1 = 5 segments.
        const int step = SegmentStep(fftHalfLength, overlap);
        return step < 1 ? 0 : (sampleCount - fftHalfLength) / step + 1;
    }
    case 50:
        return int(2LL * sampleCount / fftHalfLength) - 1;
    default:
        return 0;
    }
}

int CorrelationSizing::ResolvedSegmentCount(int segmentCount, int mode, int weighting)
{
    if (mode == 1 || segmentCount < 2)
        return segmentCount;
    const int wanted = weighting == 5 ? 3 : 2;
    return segmentCount < wanted ? segmentCount : wanted;
}
