/*
 * Fills a series' data block with defaults, derives flag ranges from the flag words of the samples
 * and replaces numbers that are not finite. The constructor sets the axis kind first, because
 * ApplyDefaults picks count, origin and step from it. Data() exposes the whole block for writing,
 * so code that changes flag words, firstX or xStep has to call BuildFlagRanges again for the
 * ranges to follow.
 */
#include "charts/ChartSeries.h"

#include <algorithm>
#include <cmath>

namespace {

// The stand-in time span a chart shows until real data sets its range.
constexpr ChartX kDefaultTimeOrigin = 800000000;

void MakeFinite(float& value)
{
    if (!std::isfinite(value))
        value = 0.0f;
}

}

CChartSeries::CChartSeries(int xKind, const QString& title) : m_xKind(xKind)
{
    ApplyDefaults();
    SetTitle(title);
    m_data.userWord = 1;
}

// Resets only the fields assigned here; samples, flag words, notes and title keep their contents.
void CChartSeries::ApplyDefaults()
{
    const bool indexAxis = m_xKind == XKindIndex || m_xKind == XKindValues;
    m_data.count = indexAxis ? 100 : 96;
    m_data.xOrigin = indexAxis ? 0 : kDefaultTimeOrigin;
    m_data.firstX = m_data.xOrigin + (m_xKind == XKindSeconds ? 900 : 0);
    m_data.startSeconds = 0;
    m_data.startHundredths = 0;
    m_data.xStep = m_xKind == XKindSeconds ? 900 : m_xKind == XKindHundredths ? 100 : 1;
    m_data.yMax = 400.0f;
    m_data.yMin = 189.0f;
    m_data.valueFormat = QStringLiteral("%.1f");
    m_data.axisLabelFormat = QStringLiteral("%.1f");
    m_data.firstValue = 0.0f;
    m_data.lastValue = 100.0f;
    for (size_t line = 0; line < m_data.yLines.size(); ++line) {
        m_data.yLines[line] = ChartYReferenceLine{};
        // Lines 1, 5 and 7 carry their labels above the line.
        m_data.yLines[line].labelAbove = line == 0 || line == 4 || line == 6;
    }
    m_data.xLines.fill(ChartXReferenceLine{});
    // Comes last because it needs the count, first x and step set above: for seconds 900 * 96 +
    // 800000900 = 800087300.
    m_data.xEnd = m_data.xStep * m_data.count + m_data.firstX;
}

void CChartSeries::SetTitle(const QString& title)
{
    m_data.title = title;
}

void CChartSeries::SetUnits(const QString& units)
{
    m_data.units = units;
}

void CChartSeries::FreeNotes()
{
    m_data.notes.clear();
}

void CChartSeries::FreeFlagRanges()
{
    for (auto& list : m_data.flagRanges)
        list.clear();
}

void CChartSeries::BuildFlagRanges()
{
    FreeFlagRanges();
    if (m_data.flagWords.empty())
        return;
    // Flag words beyond the count, and samples without a flag word, take no part in the ranges.
    const int samples = std::min(m_data.count, static_cast<int>(m_data.flagWords.size()));
    for (int bit = 0; bit < ChartSeriesData::kFlagBits; ++bit) {
        auto& ranges = m_data.flagRanges[static_cast<size_t>(bit)];
        bool open = false;
        for (int index = 0; index < samples; ++index) {
            const bool set = (m_data.flagWords[static_cast<size_t>(index)] >> bit) & 1U;
            const ChartX x = m_data.firstX + index * m_data.xStep;
            if (set && !open) {
                // Starting one step before the first sample gives even a single sample some width.
                // With firstX 0, step 1 and the bit set at samples 2 to 4, the range opens as 1..2
                // and grows to 1..4.
                ranges.push_back(ChartFlagRange{x - m_data.xStep, x});
                open = true;
            } else if (set) {
                ranges.back().toX += m_data.xStep;
            } else {
                open = false;
            }
        }
    }
}

void CChartSeries::MakeValuesFinite()
{
    for (float& value : m_data.values)
        MakeFinite(value);
    for (float& value : m_data.xValues)
        MakeFinite(value);
    MakeFinite(m_data.yMax);
    MakeFinite(m_data.yMin);
    MakeFinite(m_data.firstValue);
    MakeFinite(m_data.lastValue);
    for (auto& line : m_data.yLines)
        MakeFinite(line.value);
    for (auto& line : m_data.xLines)
        MakeFinite(line.value);
    for (auto& note : m_data.notes)
        MakeFinite(note.labelValue);
}
