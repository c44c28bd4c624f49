#pragma once

#include "charts/ui/StyledChart.h"

// One of the velocity wizard's three correlation graphs (A-B, B-C, A-C): a
// compact filled-line chart of a pair's correlation function over its lags
// in milliseconds, lag 0 in the middle.
class CVelocityWizardChart : public CStyledChart
{
public:
    explicit CVelocityWizardChart(QWidget* parent = nullptr);

    // Replaces the chart's series by the correlation function: the real
    // parts of elements M/2 ... 0, then M-1 ... M/2+1, each squared with its
    // sign kept and held at 0 and above; x from minus to plus half the
    // function's span in milliseconds. False when there is no function.
    bool PlotCorrelationFunction(const std::vector<float>& realParts, float sampleRate, const QString& name);

private:
    static ChartOptions IndexAxisOptions();
    void RemoveAllSeries();
};
