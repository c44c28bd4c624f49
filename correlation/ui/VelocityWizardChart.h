#pragma once

#include "correlation/ui/CorrelationChartPane.h"

// One of the velocity wizard's three correlation graphs (A-B, B-C, A-C): a
// compact filled-line chart of a pair's correlation function over its lags
// in milliseconds, lag 0 in the middle, with the cursor read-out of the
// correlation window's lag panes.
class CVelocityWizardChart : public CCorrelationChartPane
{
public:
    explicit CVelocityWizardChart(QWidget* parent = nullptr);

    // The pair's correlation, whose result the cursor texts read; each
    // calculation makes the pair a new one.
    void SetDialog(CCorrelationProgressDlg* dialog);

    // Replaces the chart's series by the magnitude of the correlation
    // function: the real parts of elements M/2 ... 0, then M-1 ... M/2+1,
    // each squared (which sharpens the peaks), in-phase and anti-phase lobes
    // alike; x from minus to plus half the function's span in milliseconds.
    // False when there is no function.
    bool PlotCorrelationFunction(const std::vector<float>& realParts, float sampleRate, const QString& name);

    QString CursorText(int pointIndex) const override;

private:
    static ChartOptions IndexAxisOptions();
    void RemoveAllSeries();
};
