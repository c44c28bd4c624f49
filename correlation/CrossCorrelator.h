#pragma once

#include "correlation/ComplexValue.h"
#include "correlation/CorrelationError.h"
#include "correlation/CorrelationParameters.h"
#include "correlation/CorrelationPeak.h"
#include "correlation/FftBase.h"
#include "document/FrequencyBand.h"
#include "correlation/PeakSettings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class CCorrelationHost;
class CFftPlan;

// The correlation of one recording pair in one frequency band.
//
// PrepareSegments cuts both recordings into segments, removes each segment's
// mean, windows it, transforms it and sums the cross and auto spectra over
// the segments. Those sums do not depend on the band (a band only zeroes
// bins, the same bins in every segment), so they are made once per run and
// shared by every copy of the correlator; each copy then takes its band in
// ComputeSpectra (mask, average, coherence, weighting) and FindPeaks
// (correlation function, curve over the pipe's lags, peaks).
//
// Sign convention: the cross spectrum is sum conj(X) * Y, so its inverse is
// r(tau) = sum_t x(t) y(t + tau) and a positive lag means that the sound
// reached logger 2 later than logger 1.
class CCrossCorrelator : public CFftBase
{
public:
    enum State : std::int16_t {
        StateNew = 0,
        StateSegmentsPrepared = 1,
        StateSpectraComputed = 2,
        StatePeaksFound = 3,
    };

    CCrossCorrelator() = default;
    // The host is not owned and may be null; it must outlive every stage run.
    CCrossCorrelator(const CorrelationParameters& parameters, CCorrelationHost* host);

    const CorrelationParameters& GetParameters() const { return m_parameters; }
    // The host of the stages run from now on (not owned, may be null).
    void SetHost(CCorrelationHost* host) { m_host = host; }

    void SetBand(const FrequencyBand& band) { m_band = band; }
    const FrequencyBand& GetBand() const { return m_band; }
    // Where this correlator's band stands in its run, for progress.
    void SetBandPosition(int bandIndex, int bandCount);
    int GetBandIndex() const { return m_bandIndex; }
    int GetBandCount() const { return m_bandCount; }

    // State 0 -> 1. Reads the first sample count of both recordings, the
    // smaller of the two sizes.
    bool PrepareSegments(std::span<const std::int16_t> recording1,
                         std::span<const std::int16_t> recording2);
    // State 1 -> 2.
    bool ComputeSpectra();
    // The progress percentage of the run once this band's spectra are made.
    int SpectraProgress() const;
    // State 2 -> 3.
    bool FindPeaks(const PeakSettings& settings);

    // Percent; see the definitions beside the implementation.
    float GetPeakConfidence(int peakNumber);
    // The confidence of a found peak; 0 before the peaks are found or for a
    // peak outside the list.
    float GetFoundPeakConfidence(int peakNumber) const;
    // The curve value a peak must reach to have the given confidence.
    float GetThresholdLevel(float confidencePercent) const;

    // Delay in seconds (a magnitude) of an element: kind 0 an element of the
    // curve, kinds 1 and 2 an index into a 2N-point array centred on N.
    bool GetDelay(int index, int kind, float& seconds) const;
    // Frequency of a bin of the 2N-point spectra, whole hertz.
    bool GetFrequency(int bin, std::int16_t& hertz) const;
    // The sound velocity implied by the strongest lag of the whole
    // correlation function; 0 before peaks are found, at lag 0, or when the
    // correlation holds no non-zero value.
    float GetVelocity() const;

    // The lag in samples that element `index` of the curve stands for:
    // +K ... +1 for elements 0 ... K-1, then -1 ... -K. Lag 0 is not in it.
    int LagOfCurveElement(int index) const;
    // Distance from logger 1 along the pipe: length * index / curve length.
    float PositionOfCurveElement(int index) const;

    // Pure steps of the peak stage, on a curve of |correlation| values.
    //
    // Window weights w(0 ... length-1) of a window type; empty for none.
    static std::vector<float> WindowWeights(int windowType, int length);
    // Quarters the curve from width elements below to width elements above
    // (exclusive) its strongest value, `count` times over.
    static void AttenuateStrongestPeaks(std::vector<float>& curve, int count, long long width);
    // Peaks by the method of the settings; positions along a pipe of the
    // given length. Never empty for a non-empty curve.
    static std::vector<CorrelationPeak> PickPeaks(const std::vector<float>& curve,
                                                  const PeakSettings& settings, float pipeLength);
    // The floor a peak is measured against: the mean of the curve values at or
    // above `meanMagnitude` (the mean |correlation| over every lag); 0, with
    // countAbove 0, when no value reaches it.
    static double FloorLevel(const std::vector<float>& curve, float meanMagnitude, int& countAbove);
    // 100 - floor * 100 / peak: 0 for a peak at the floor, near 100 far above
    // it; 0 when the peak is 0 or no value reached the mean.
    static float ConfidenceOf(const std::vector<float>& curve, float meanMagnitude, float peakValue);
    // The value a peak needs for a confidence (percent; 100 and more count
    // as 99.99, which a finite peak can reach).
    static float ThresholdLevelOf(const std::vector<float>& curve, float meanMagnitude,
                                  float confidencePercent);
    // Mean |correlation| over every lag of the function the curve was read
    // from, the level that ConfidenceOf and ThresholdLevelOf measure against.
    float GetMeanCorrelationMagnitude() const;

    State GetState() const { return m_state; }
    CorrelationError GetError() const { return m_error; }

    // Gxy until FindPeaks, then the correlation function in the real parts
    // (the imaginary parts zero): element m < N is the lag +m, element
    // 2N - m the lag -m.
    const std::vector<CComplexValue>& GetCrossSpectrum() const { return m_crossSpectrum; }
    // Weighting 2 only: the reverse cross spectrum, then its correlation;
    // empty for every other weighting.
    const std::vector<CComplexValue>& GetReverseCrossSpectrum() const
    {
        return m_reverseCrossSpectrum;
    }
    // Gxx and Gyy, between states 1 and 3.
    const std::vector<float>& GetAutoSpectrum1() const { return m_autoSpectrum1; }
    const std::vector<float>& GetAutoSpectrum2() const { return m_autoSpectrum2; }
    // Magnitude-squared coherence per bin.
    const std::vector<float>& GetCoherence() const { return m_coherence; }
    // |correlation| over lags +K ... +1, -1 ... -K.
    const std::vector<float>& GetCorrelationCurve() const { return m_correlationCurve; }
    // Bins 0 ... N-1 of the auto spectra (0 Hz to just below half the rate).
    const std::vector<float>& GetDisplaySpectrum1() const { return m_displaySpectrum1; }
    const std::vector<float>& GetDisplaySpectrum2() const { return m_displaySpectrum2; }
    const std::vector<CorrelationPeak>& GetPeaks() const { return m_peaks; }

private:
    // Per-segment spectra summed over a run, bins 0 ... N (the rest mirror
    // them as conjugates, the recordings being real).
    struct SpectrumSums {
        int segmentCount = 0;
        std::vector<double> autoSum1;
        std::vector<double> autoSum2;
        std::vector<double> crossSumRe;
        std::vector<double> crossSumIm;
    };

    bool Fail(CorrelationError error);
    bool CheckSizes(int sampleCount);
    bool AccumulateSegments(std::span<const std::int16_t> recording1,
                            std::span<const std::int16_t> recording2, SpectrumSums& sums);
    // What every segment of a run is made from.
    struct SegmentGroupSource {
        const CFftPlan& plan;
        const float* weights = nullptr;
        std::span<const std::int16_t> recordings[2];
    };
    // The auto and cross spectra of segments first ... end-1 summed in
    // segment order into groupSums: the four sums of SpectrumSums, N + 1
    // bins each, one after the other.
    void SumSegmentGroup(const SegmentGroupSource& source, int first, int end, double* groupSums) const;
    // Adds a group's sums of bins begin ... end-1 to the run's.
    static void AddGroupSums(const double* groupSums, std::size_t begin, std::size_t end, SpectrumSums& sums);
    // The band's lowest kept bin and the first bin above it, in the lower
    // half of the spectrum; the kept mirror bins follow from them.
    struct KeptBins {
        int low = 0;
        int high = 0;
    };
    KeptBins BandBins() const;
    // Bin k of the masked averages, the coherence and the weighted cross
    // spectrum, from the run's sums.
    void ComputeBin(int k, const KeptBins& kept);
    float CoherenceOf(std::size_t k) const;
    void WeightBin(std::size_t k);
    void SuppressMidPeak(const PeakSettings& settings);
    bool BuildCurve();
    void AttenuatePeaks(const PeakSettings& settings);
    void ReportProgress(int percent) const;
    int TransformLength() const { return 2 * m_parameters.fftHalfLength; }
    int LagLimit() const;

    CorrelationParameters m_parameters;
    CCorrelationHost* m_host = nullptr;
    int m_bandCount = 0;
    int m_bandIndex = 0;
    FrequencyBand m_band;
    std::shared_ptr<const SpectrumSums> m_sums;
    std::vector<CComplexValue> m_crossSpectrum;
    std::vector<CComplexValue> m_reverseCrossSpectrum;
    std::vector<float> m_autoSpectrum1;
    std::vector<float> m_autoSpectrum2;
    std::vector<float> m_coherence;
    std::vector<float> m_correlationCurve;
    std::vector<float> m_displaySpectrum1;
    std::vector<float> m_displaySpectrum2;
    std::vector<CorrelationPeak> m_peaks;
    // Weighting 2 may read the curve from the reverse correlation, which is
    // scaled by logger 2's power instead of logger 1's.
    bool m_curveFromReverse = false;
    State m_state = StateNew;
    CorrelationError m_error = CorrelationError::None;
};
