#pragma once

#include "charts/ChartSeries.h"
#include "correlation/CrossCorrelator.h"

#include <memory>
#include <vector>

// Builds the chart series of the correlation window from a correlation
// result, and the marks drawn on them. Window-free: the panes only attach
// what it makes.
//
// The curve and the signed correlation are drawn as signed squares while the
// display switches say so, so that a strong peak stands out of the floor
// more than it does in |correlation|; the panes take the signed square root
// again for their axes and cursor texts.
class CCorrelationGraphBuilder
{
public:
    // Flag bit of the points drawn in the chart's marked style.
    static constexpr int kMarkedFlagBit = 0;

    static float SignedSquare(float value) { return value < 0.0f ? -value * value : value * value; }
    static double SignedRoot(double value);

    // Pane 0: the correlation curve over the pipe, 0 ... pipe length.
    static std::shared_ptr<CChartSeries> MakeCurveSeries(const CCrossCorrelator& result, bool squared);
    // Pane 1: the correlation function from lag +N down to lag -(N-1),
    // plotted over -N/r ... +N/r milliseconds.
    static std::shared_ptr<CChartSeries> MakeSignedCorrelationSeries(const CCrossCorrelator& result, bool squared);
    // Pane 2: as pane 1, made positive.
    static std::shared_ptr<CChartSeries> MakeMagnitudeSeries(const CCrossCorrelator& result, bool squared);
    // Pane 3: the first N coherence values over 0 ... r/2 hertz.
    static std::shared_ptr<CChartSeries> MakeCoherenceSeries(const CCrossCorrelator& result);
    // Pane 5: display spectrum 1 or 2 over 0 ... r/2 hertz.
    static std::shared_ptr<CChartSeries> MakeSpectrumSeries(const CCrossCorrelator& result, int logger);
    // Pane 4: every stored sample of a recording, from the first.
    static std::shared_ptr<CChartSeries> MakeWaveformSeries(const std::vector<qint16>& samples);

    // A series of values on an index axis whose real x runs first ... last.
    static std::shared_ptr<CChartSeries> MakeIndexSeries(std::vector<float> values, float firstValue,
                                                         float lastValue);

    // The points of a curve of `pointCount` points that lie within `percent`
    // of the pipe length of either logger; point 0 is never flagged.
    static std::vector<bool> OutOfBracketsPoints(int pointCount, float percent);
    // Sets (or clears, when `enabled` is off) the marked flag of those points.
    static void MarkOutOfBrackets(CChartSeries& series, bool enabled, float percent);

    // First point of the lag panes' window of lags the pipe allows, for n
    // points spanning +-xMaximum milliseconds and the pipe's end delay in
    // milliseconds; the window is m + 1 ... n - m.
    static int LagWindowStart(int pointCount, double xMaximumMs, double pipeDelayMs);
    // Flags the points outside the window; point 0 never.
    static void MarkLagWindow(CChartSeries& series, int windowStart);

    // The value a peak needs for the confidence: the threshold line.
    static float ThresholdLevel(const CCrossCorrelator& result, float confidencePercent, bool squared);
};
