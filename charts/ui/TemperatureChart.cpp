/*
 * Gives a styled chart an x axis in seconds and passes its cursor and selection events on to the
 * temperature view.
 */
#include "charts/ui/TemperatureChart.h"

#include "charts/ui/TemperatureView.h"

namespace {

ChartOptions TemperatureOptions()
{
    ChartOptions options;
    options.xMode = XKindSeconds;
    return options;
}

}

CTemperatureChart::CTemperatureChart(CTemperatureView* view, QWidget* parent)
    : CStyledChart(TemperatureOptions(), parent), m_view(view)
{
}

void CTemperatureChart::OnCursorMove(ChartX x)
{
    // The guarded pointer becomes null when the view is destroyed, so events arriving after that
    // are dropped.
    if (m_view)
        m_view->OnChartCursorMove(x);
}

void CTemperatureChart::OnCursorValue(int slot, float value, const QString& valueFormat, bool found,
                                      const ChartSeriesData* /*data*/, int /*sampleIndex*/)
{
    if (m_view)
        m_view->OnChartCursorValue(slot, value, valueFormat, found);
}

void CTemperatureChart::OnSeriesSelected()
{
    if (m_view)
        m_view->OnChartSeriesSelected();
}
