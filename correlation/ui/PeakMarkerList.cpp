/*
 * Turns the peaks of a correlation result into chart markers and keeps one of them as current.
 * Build judges each peak by the rules and places it on the lag panes if a point count is given.
 * SetCurrent and Advance move the choice, and UpdateTexts must follow each such change, because
 * the text getters return stored strings.
 */
#include "correlation/ui/PeakMarkerList.h"

#include "common/AppSettings.h"
#include "correlation/ui/CorrelationGraphBuilder.h"
#include "document/DataConvert.h"

#include <cmath>

PeakMarkerRules PeakMarkerRules::FromSettings(float pathLength)
{
    PeakMarkerRules rules;
    rules.pathLength = pathLength;
    // Without settings the defaults stay, with both checks off.
    if (const CAppSettings* settings = GetAppSettings()) {
        rules.leakRangeEnabled = settings->leakLocationRangeEnable != 0;
        rules.leakRangeFrom = settings->leakLocationRangeFrom;
        rules.leakRangeTo = settings->leakLocationRangeTo;
        rules.outOfBracketsEnabled = settings->outOfBracketsEnable != 0;
        rules.outOfBracketsPercent = settings->outOfBracketsPercent;
        rules.leakRangeColour = FromColourValue(settings->leakLocationRangeRgb);
        rules.outOfBracketsColour = FromColourValue(settings->outOfBracketsRgb);
    }
    return rules;
}

QRgb PeakMarkerRules::FromColourValue(qint32 value)
{
    // 0x004080FF gives red 255, green 128, blue 64; the top byte is ignored.
    return qRgb(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

int CPeakMarkerList::LagPlotPoint(double delayMs, int pointCount, double lagLimitMs)
{
    // Written as a negation so that a NaN limit is caught along with zero and negative ones.
    if (!(lagLimitMs > 0.0))
        return 0;
    const double centre = pointCount / 2.0;
    const double point = centre + delayMs * centre / lagLimitMs;
    // With 200 points and a limit of 100 ms the centre is 100: a delay of 25.3 ms gives 125.3,
    // rounded up to 126, so point 127; -25.3 ms gives 74.7, rounded down to 74, so point 75.
    const double rounded = point < centre ? std::floor(point) : std::ceil(point);
    return int(rounded) + 1;
}

void CPeakMarkerList::Build(const CCrossCorrelator& result, const PeakMarkerRules& rules, int lagPointCount,
                            double lagLimitMs)
{
    m_rules = rules;
    m_pipeLength = result.GetParameters().pipeLength;
    m_markers.clear();
    const std::vector<CorrelationPeak>& peaks = result.GetPeaks();
    const int curveLength = int(result.GetCorrelationCurve().size());
    for (int peak = 0; peak < int(peaks.size()); ++peak) {
        PeakMarker marker;
        marker.position = peaks[std::size_t(peak)].position;
        marker.curveIndex = peaks[std::size_t(peak)].index;
        if (lagPointCount > 0) {
            float delay = 0.0f;
            if (result.GetDelay(marker.curveIndex, 0, delay)) {
                // The sign comes from the half of the curve the peak lies in, and the factor 1000
                // gives the milliseconds LagPlotPoint expects. If GetDelay fails, plotPoint stays
                // 0.
                const double delayMs = (marker.curveIndex < curveLength / 2 ? -1.0 : 1.0) * delay * 1000.0;
                marker.plotPoint = LagPlotPoint(delayMs, lagPointCount, lagLimitMs);
            }
        }
        marker.confidence = result.GetFoundPeakConfidence(peak);
        // The lower limit belongs to the range and the upper does not: with 60 to 80, a confidence
        // of 60 is in and 80 is out.
        marker.inLeakRange = rules.leakRangeEnabled && rules.leakRangeFrom <= marker.confidence &&
                             marker.confidence < rules.leakRangeTo;
        if (marker.inLeakRange && rules.outOfBracketsEnabled) {
            // A path of 200 with 10 percent allows 20 at each end, so positions 15 and 190 are out
            // of brackets and 100 is not. Peaks outside the leak range are not tested.
            const float allowance = rules.pathLength * float(rules.outOfBracketsPercent) / 100.0f;
            marker.outOfBrackets =
                marker.position <= allowance || rules.pathLength - marker.position <= allowance;
        }
        m_markers.push_back(marker);
    }
    m_current = 0;
    UpdateTexts();
}

void CPeakMarkerList::SetCurrent(int marker)
{
    // An index out of range leaves the current marker and its texts as they were.
    if (marker >= 0 && marker < GetCount()) {
        m_current = marker;
        UpdateTexts();
    }
}

void CPeakMarkerList::Advance()
{
    // The check also prevents a remainder by zero on an empty list.
    if (!m_markers.empty())
        SetCurrent((m_current + 1) % GetCount());
}

const PeakMarker* CPeakMarkerList::GetCurrentMarker() const
{
    return m_current >= 0 && m_current < GetCount() ? &m_markers[std::size_t(m_current)] : nullptr;
}

QRgb CPeakMarkerList::GetCurrentColour() const
{
    const PeakMarker* marker = GetCurrentMarker();
    if (marker == nullptr || !marker->inLeakRange)
        return qRgb(0, 0, 0);
    return marker->outOfBrackets ? m_rules.outOfBracketsColour : m_rules.leakRangeColour;
}

void CPeakMarkerList::UpdateTexts()
{
    // Cleared first, so an empty list leaves no texts from an earlier result.
    m_distance1.clear();
    m_distance2.clear();
    m_confidence.clear();
    const PeakMarker* marker = GetCurrentMarker();
    if (marker == nullptr)
        return;
    CDataConvert::FormatLength(marker->position, m_distance1);
    CDataConvert::FormatLength(m_pipeLength - marker->position, m_distance2);
    m_confidence = tw::document::FormatC("%.1f%%", double(marker->confidence));
}
