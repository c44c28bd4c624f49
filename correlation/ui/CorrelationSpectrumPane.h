#pragma once

#include "correlation/ui/CorrelationChartPane.h"

// The averaged spectrum of one logger's recording (graph type 5), shown
// beside its twin, the other logger's.
class CCorrelationSpectrumPane : public CCorrelationChartPane
{
public:
    explicit CCorrelationSpectrumPane(CCorrelationProgressDlg* dialog, QWidget* parent = nullptr);

    QString CursorText(int pointIndex) const override;
};
