/*
 * Draws a pair's correlation function as one filled graph of squared values with lag 0 in the
 * middle. Each plot removes the old series first, then reorders the function's elements into
 * rising lag, sets the ranges and hands the finished series to the base chart. The cursor text
 * needs both the plotted series and the correlation result.
 */
#include "correlation/ui/VelocityWizardChart.h"

#include "common/WordTable.h"
#include "correlation/ui/CorrelationLagPane.h"
#include "correlation/ui/CorrelationProgressDlg.h"

#include <algorithm>

namespace {

constexpr int kFilledLineGraph = 3;
// The first series of each graph is drawn in blue.
constexpr int kFirstSeriesColour = 9;
constexpr int kNoUnitsWord = 423;

}

ChartOptions CVelocityWizardChart::IndexAxisOptions()
{
    ChartOptions options;
    options.xMode = XKindIndex;
    return options;
}

CVelocityWizardChart::CVelocityWizardChart(QWidget* parent)
    : CCorrelationChartPane(nullptr, IndexAxisOptions(), parent)
{
    SetGraphType(kFilledLineGraph);
    SetCompact(true);
    SetSeriesCapacity(1);
    SetSeriesColour(0, kFirstSeriesColour);
}

void CVelocityWizardChart::SetDialog(CCorrelationProgressDlg* dialog)
{
    m_dialog = dialog;
}

void CVelocityWizardChart::RemoveAllSeries()
{
    // RemoveCurrentSeries answers with a negative number once nothing is left to remove, which
    // ends the loop.
    while (RemoveCurrentSeries() >= 0) {
    }
}

bool CVelocityWizardChart::PlotCorrelationFunction(const std::vector<float>& realParts, float sampleRate,
                                                   const QString& name)
{
    RemoveAllSeries();
    const int count = int(realParts.size());
    // The old graph is already gone here, so a call without a function leaves the chart empty.
    if (count <= 0 || sampleRate <= 0.0f)
        return false;
    auto series = std::make_shared<CChartSeries>(XKindIndex);
    ChartSeriesData& data = series->Data();
    data.values.reserve(std::size_t(count));
    const int half = count / 2;
    const auto add = [&data](float value) { data.values.push_back(value * value); };
    // With 8 elements, half is 4: this loop adds elements 4, 3, 2, 1, 0 and the next one 7, 6, 5.
    // Element 0, the zero lag, lands at index 4.
    for (int element = half; element >= 0; --element)
        add(realParts[std::size_t(element)]);
    for (int element = count - 1; element > half; --element)
        add(realParts[std::size_t(element)]);
    data.count = count;
    const auto [smallest, largest] = std::minmax_element(data.values.begin(), data.values.end());
    data.yMax = std::max(0.0f, *largest);
    data.yMin = std::min(0.0f, *smallest);
    // Milliseconds of lag at each end.
    data.lastValue = float(1.0 / sampleRate * half * 1000.0);
    // With 4096 elements at 1024 samples a second, half is 2048 and the axis runs from -2000 to
    // 2000 ms.
    data.firstValue = -data.lastValue;
    std::fill(data.flagWords.begin(), data.flagWords.end(), 0);
    const CWordTable* words = GetWordTable();
    series->SetUnits(words ? words->GetDisplayString(kNoUnitsWord) : QString());
    data.name = name;
    int slot = -1;
    if (AddSeries(series, slot) == 2)
        return false;
    RebuildSeries(slot, true, true);
    ZoomFull();
    SetSeriesColour(0, kFirstSeriesColour);
    return true;
}

QString CVelocityWizardChart::CursorText(int pointIndex) const
{
    const ChartSeriesData* data = GetSeriesData();
    const auto result = GetResult();
    return data && result ? CCorrelationLagPane::LagCursorText(*result, data->count, pointIndex) : QString();
}
