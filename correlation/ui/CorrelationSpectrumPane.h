#pragma once

#include "correlation/ui/CorrelationChartPane.h"

// The averaged spectrum of one logger's recording (graph type 5), shown
// beside its twin, the other logger's.
class CCorrelationSpectrumPane : public CCorrelationChartPane
{
public:
    explicit CCorrelationSpectrumPane(CCorrelationProgressDlg* dialog, QWidget* parent = nullptr);

    QString CursorText(int pointIndex) const override;
    void OnCursorValue(int slot, float value, const QString& valueFormat, bool found, const ChartSeriesData* data,
                       int sampleIndex) override;

    // The caption under a spectrum names the logger and, after the colon,
    // the frequency and level of one point: the strongest when the spectrum
    // is drawn, then the point under the mouse. True when it changed.
    static bool PutReadingInTitle(ChartSeriesData& data, int pointIndex);
    static int StrongestPoint(const ChartSeriesData& data);

private:
    // The frequency and level at a point, or nothing outside the series.
    static QString Reading(const ChartSeriesData& data, int pointIndex);
};
