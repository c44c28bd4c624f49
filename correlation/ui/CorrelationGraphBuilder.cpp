/*
 * Turns the numbers of a finished correlation into chart series and flags the points that are
 * drawn in the marked style. Each maker copies or derives its values and hands them to
 * MakeIndexSeries, which sets up the index axis, makes the values finite and then finds the y
 * range; the two lag panes also get their window marked from the delay of the pipe's end. Nothing
 * is kept between calls, and the correlation result itself is only read. Marking rewrites the flag
 * words whole, so a later mark replaces an earlier one.
 */
#include "correlation/ui/CorrelationGraphBuilder.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr quint16 kMarkedFlag = 1U << CCorrelationGraphBuilder::kMarkedFlagBit;

// The y range of a series is its smallest and largest value; a series of one
// value gets a unit of room so that the scale has a span.
void SetRange(ChartSeriesData& data)
{
    // minmax_element gives end iterators for an empty range, which must not be dereferenced, so an
    // empty series gets the range 0 ... 1.
    if (data.values.empty()) {
        data.yMin = 0.0f;
        data.yMax = 1.0f;
        return;
    }
    const auto [low, high] = std::minmax_element(data.values.begin(), data.values.end());
    data.yMin = *low;
    data.yMax = *high > *low ? *high : *low + 1.0f;
}

void SetFlags(CChartSeries& series, const std::vector<bool>& flagged)
{
    ChartSeriesData& data = series.Data();
    // Starting from zero words drops the marks of an earlier call; the ranges are built last, from
    // the complete words.
    data.flagWords.assign(std::size_t(data.count), 0);
    for (std::size_t point = 0; point < flagged.size() && point < data.flagWords.size(); ++point) {
        if (flagged[point])
            data.flagWords[point] |= kMarkedFlag;
    }
    series.BuildFlagRanges();
}

// The correlation function from lag +N down to lag -(N-1), real parts.
std::vector<float> SignedCorrelation(const CCrossCorrelator& result, bool squared)
{
    const std::vector<CComplexValue>& function = result.GetCrossSpectrum();
    const int halfLength = result.GetParameters().fftHalfLength;
    std::vector<float> values;
    if (int(function.size()) < 2 * halfLength || halfLength <= 0)
        return values;
    values.reserve(std::size_t(2 * halfLength));
    auto append = [&](int element) {
        const float value = function[std::size_t(element)].re;
        values.push_back(squared ? CCorrelationGraphBuilder::SignedSquare(value) : value);
    };
    // Elements 0 ... N hold the lags 0 ... +N, and elements N+1 ... 2N-1 the lags -(N-1) ... -1.
    // For N = 4 the order taken is 4 3 2 1 0, then 7 6 5, which is lag +4 down to lag -3: 2N
    // points, none twice.
    for (int element = halfLength; element >= 0; --element)
        append(element);
    for (int element = 2 * halfLength - 1; element > halfLength; --element)
        append(element);
    return values;
}

// Lag axis of panes 1 and 2, in milliseconds.
float LagAxisLimitMs(const CCrossCorrelator& result)
{
    const CorrelationParameters& parameters = result.GetParameters();
    // N = 4096 at 8192 samples a second gives 500 ms. A rate of zero gives 0, for which
    // LagWindowStart returns 0 and no point is marked.
    return parameters.sampleRate > 0.0f ? float(parameters.fftHalfLength) / parameters.sampleRate * 1000.0f : 0.0f;
}

std::shared_ptr<CChartSeries> MakeLagSeries(std::vector<float> values, const CCrossCorrelator& result)
{
    const float limit = LagAxisLimitMs(result);
    auto series = CCorrelationGraphBuilder::MakeIndexSeries(std::move(values), -limit, limit);
    // The delay of the pipe's end: element 1 of the curve is a lag of K - 1.
    float pipeDelay = 0.0f;
    if (result.GetDelay(1, 0, pipeDelay)) {
        const int start = CCorrelationGraphBuilder::LagWindowStart(series->Data().count, limit, pipeDelay * 1000.0);
        CCorrelationGraphBuilder::MarkLagWindow(*series, start);
    }
    return series;
}

}

double CCorrelationGraphBuilder::SignedRoot(double value)
{
    return value >= 0.0 ? std::sqrt(value) : -std::sqrt(-value);
}

std::shared_ptr<CChartSeries> CCorrelationGraphBuilder::MakeIndexSeries(std::vector<float> values, float firstValue,
                                                                        float lastValue)
{
    auto series = std::make_shared<CChartSeries>(XKindIndex);
    ChartSeriesData& data = series->Data();
    // The count is read before the move empties the vector.
    data.count = int(values.size());
    data.values = std::move(values);
    data.firstX = 0;
    data.xOrigin = 0;
    data.xStep = 1;
    data.xEnd = data.count;
    data.firstValue = firstValue;
    data.lastValue = lastValue;
    // Must come before SetRange: a NaN does not compare, so it would spoil the search for the
    // smallest and largest value.
    series->MakeValuesFinite();
    SetRange(data);
    return series;
}

std::shared_ptr<CChartSeries> CCorrelationGraphBuilder::MakeCurveSeries(const CCrossCorrelator& result, bool squared)
{
    std::vector<float> values = result.GetCorrelationCurve();
    if (squared) {
        for (float& value : values)
            value = SignedSquare(value);
    }
    return MakeIndexSeries(std::move(values), 0.0f, result.GetParameters().pipeLength);
}

std::shared_ptr<CChartSeries> CCorrelationGraphBuilder::MakeSignedCorrelationSeries(const CCrossCorrelator& result,
                                                                                    bool squared)
{
    return MakeLagSeries(SignedCorrelation(result, squared), result);
}

std::shared_ptr<CChartSeries> CCorrelationGraphBuilder::MakeMagnitudeSeries(const CCrossCorrelator& result,
                                                                            bool squared)
{
    std::vector<float> values = SignedCorrelation(result, squared);
    for (float& value : values)
        value = std::fabs(value);
    return MakeLagSeries(std::move(values), result);
}

std::shared_ptr<CChartSeries> CCorrelationGraphBuilder::MakeCoherenceSeries(const CCrossCorrelator& result)
{
    const int halfLength = result.GetParameters().fftHalfLength;
    const std::vector<float>& coherence = result.GetCoherence();
    // Takes fewer than N values when the result holds fewer, so the copy never runs past its end.
    std::vector<float> values(coherence.begin(),
                              coherence.begin() + std::min<std::ptrdiff_t>(halfLength, std::ssize(coherence)));
    return MakeIndexSeries(std::move(values), 0.0f, result.GetParameters().sampleRate / 2.0f);
}

std::shared_ptr<CChartSeries> CCorrelationGraphBuilder::MakeSpectrumSeries(const CCrossCorrelator& result, int logger)
{
    const std::vector<float>& spectrum = logger == 1 ? result.GetDisplaySpectrum1() : result.GetDisplaySpectrum2();
    return MakeIndexSeries(spectrum, 0.0f, result.GetParameters().sampleRate / 2.0f);
}

std::shared_ptr<CChartSeries> CCorrelationGraphBuilder::MakeWaveformSeries(const std::vector<qint16>& samples)
{
    std::vector<float> values(samples.begin(), samples.end());
    const float count = float(values.size());
    return MakeIndexSeries(std::move(values), 0.0f, count);
}

std::vector<bool> CCorrelationGraphBuilder::OutOfBracketsPoints(int pointCount, float percent)
{
    std::vector<bool> flagged(std::size_t(std::max(pointCount, 0)), false);
    const double span = double(pointCount) * percent / 100.0;
    // Adding 0.5 before cutting rounds to the nearest point. With 200 points and 10 percent the
    // span is 20, so points 1 ... 20 and 180 ... 199 are flagged; with 0 percent none are.
    const long long lowEnd = static_cast<long long>(std::trunc(span + 0.5));
    const long long highStart = static_cast<long long>(std::trunc(pointCount - span + 0.5));
    for (int point = 1; point < pointCount; ++point)
        flagged[std::size_t(point)] = point <= lowEnd || point >= highStart;
    return flagged;
}

void CCorrelationGraphBuilder::MarkOutOfBrackets(CChartSeries& series, bool enabled, float percent)
{
    const int count = series.Data().count;
    SetFlags(series, enabled ? OutOfBracketsPoints(count, percent) : std::vector<bool>(std::size_t(count), false));
}

int CCorrelationGraphBuilder::LagWindowStart(int pointCount, double xMaximumMs, double pipeDelayMs)
{
    if (!(xMaximumMs > 0.0))
        return 0;
    // The middle of the points less the delay in points, plus one. With 1000 points over +-500 ms
    // a point is 1 ms, so a delay of 100 ms gives 500 - 100 + 1 = 401; MarkLagWindow then leaves
    // 402 ... 599 unflagged.
    const double start = pointCount / 2.0 - pointCount / (2.0 * xMaximumMs) * pipeDelayMs + 1.0;
    return int(std::llabs(static_cast<long long>(std::trunc(start))));
}

void CCorrelationGraphBuilder::MarkLagWindow(CChartSeries& series, int windowStart)
{
    const int count = series.Data().count;
    std::vector<bool> flagged(std::size_t(std::max(count, 0)), false);
    for (int point = 1; point < count; ++point)
        flagged[std::size_t(point)] = point <= windowStart || point >= count - windowStart + 1;
    SetFlags(series, flagged);
}

float CCorrelationGraphBuilder::ThresholdLevel(const CCrossCorrelator& result, float confidencePercent, bool squared)
{
    const float level = result.GetThresholdLevel(confidencePercent);
    // The level is squared just as the curve is, or the line would stand at the wrong height: 0.5
    // becomes 0.25.
    return squared ? SignedSquare(level) : level;
}

