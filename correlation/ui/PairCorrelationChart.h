#pragma once

#include "charts/ui/StyledChart.h"

#include <QByteArray>

class CPairCorrelationView;

// The chart of the pair correlation window: one auto-spectrum per logger
// over 0 ... half the sample rate, each series carrying its logger's ID.
// The cursor's frequency and the current series' value go to the settings
// bar's read-outs.
class CPairCorrelationChart : public CStyledChart
{
public:
    CPairCorrelationChart(CPairCorrelationView* view, QWidget* parent);

    // The logger ID a series carries; empty for a series without one.
    static QByteArray LoggerIdOf(const CChartSeries& series);
    static void SetLoggerId(CChartSeries& series, const QByteArray& loggerId);

    void OnCursorMove(ChartX x) override;
    void OnCursorValue(int slot, float value, const QString& valueFormat, bool found, const ChartSeriesData* data,
                       int sampleIndex) override;
    void OnSeriesSelected() override;

private:
    static ChartOptions IndexAxisOptions();

    CPairCorrelationView* m_view;
};
