#include "correlation/ui/NoiseEnergyChart.h"

#include "correlation/ui/NoiseEnergyFrame.h"
#include "correlation/ui/NoiseEnergyView.h"

ChartOptions CNoiseEnergyChart::IndexAxisOptions()
{
    ChartOptions options;
    options.xMode = XKindIndex;
    return options;
}

CNoiseEnergyChart::CNoiseEnergyChart(CNoiseEnergyView* view, QWidget* parent)
    : CStyledChart(IndexAxisOptions(), parent), m_view(view)
{
    SetDisplayMode(true, false);
}

// The partners were filled logger by logger in the same order, so the same
// slot holds the same logger in both unless one of its calculations failed.
void CNoiseEnergyChart::OnSeriesSelected()
{
    if (!m_partner)
        return;
    m_partner->SelectSeries(GetCurrentSeriesIndex());
    if (CNoiseEnergyFrame* frame = m_view->GetFrame())
        frame->SelectDisplayedSeries(0);
}
