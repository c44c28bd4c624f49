#pragma once

#include "correlation/ui/CorrelationChartPane.h"

// A pane over frequency, 0 hertz to half the sample rate; its cursor text is
// the frequency of the bin under the mouse.
class CFrequencyPane : public CCorrelationChartPane
{
public:
    explicit CFrequencyPane(CCorrelationProgressDlg* dialog, QWidget* parent = nullptr);

    QString CursorText(int pointIndex) const override;

    static ChartOptions FrequencyOptions();
};
