#pragma once

#include "charts/ui/StyledChart.h"

#include <QPointer>

class CNoiseEnergyView;

// One of the noise energy window's four charts. The segment chart and the
// band chart are partners: choosing a logger's series in one makes the same
// logger's series current in the other, so the two views of a logger stay
// together when the user switches between them.
class CNoiseEnergyChart : public CStyledChart
{
public:
    CNoiseEnergyChart(CNoiseEnergyView* view, QWidget* parent);

    // The chart whose current series follows this one's; none for the
    // per-logger summary charts.
    void SetPartner(CNoiseEnergyChart* partner) { m_partner = partner; }

    void OnSeriesSelected() override;

private:
    static ChartOptions IndexAxisOptions();

    CNoiseEnergyView* m_view;
    QPointer<CNoiseEnergyChart> m_partner;
};
