#pragma once

#include "correlation/CorrelationParameters.h"
#include "correlation/PeakSettings.h"
#include "document/FrequencyBand.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// The engine's pair correlation written straightforwardly on FFTW, as the
// yardstick our own engine is timed against: single-precision real
// transforms planned with FFTW_MEASURE, double sums, each thread adding its
// segments into partial sums of its own that are reduced once per recording
// pair, the pairs spread over the threads, and per band one half-length
// complex-to-real inverse. Peak picking and the confidence are the engine's
// own pure steps, so the two can be compared result for result.
//
// Weightings 0, 1, 3, 4 and 5 (weighting 2's reverse function is not built).
class CFftwPairCorrelation
{
public:
    struct Recordings
    {
        std::span<const std::int16_t> first;
        std::span<const std::int16_t> second;
    };

    struct Result
    {
        float position = 0.0f;
        float confidence = 0.0f;
    };

    // Plans the transforms (timed apart from the correlations).
    CFftwPairCorrelation(const CorrelationParameters& parameters, std::vector<FrequencyBand> bands,
                         const PeakSettings& peaks);
    ~CFftwPairCorrelation();
    CFftwPairCorrelation(const CFftwPairCorrelation&) = delete;
    CFftwPairCorrelation& operator=(const CFftwPairCorrelation&) = delete;

    // The first peak of the best band of every pair, on `threads` threads
    // (the caller's among them). Empty for weighting 2.
    std::vector<Result> Correlate(const std::vector<Recordings>& pairs, int threads);

private:
    struct Sums;
    struct Scratch;

    void AddSegment(std::span<const std::int16_t> samples, long long start, Scratch& scratch,
                    float* spectrum) const;
    void Work(const std::vector<Recordings>& pairs, Scratch& scratch, std::vector<Result>& results);
    Result BestBand(const Sums& sums, Scratch& scratch) const;
    float BandConfidence(const Sums& sums, const FrequencyBand& band, Scratch& scratch,
                         float& position) const;

    CorrelationParameters m_parameters;
    std::vector<FrequencyBand> m_bands;
    PeakSettings m_peaks;
    std::vector<float> m_weights;
    void* m_forward = nullptr;
    void* m_inverse = nullptr;
    // Kept from call to call: a correlation then starts on touched memory,
    // as the engine's threads do.
    std::vector<std::unique_ptr<Sums>> m_sums;
    std::vector<std::unique_ptr<Scratch>> m_scratch;
    int m_chunks = 0;
    std::atomic<int> m_next{0};
};
