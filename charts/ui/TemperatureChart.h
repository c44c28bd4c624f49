#pragma once

#include "charts/ui/StyledChart.h"

#include <QPointer>

class CTemperatureView;

// The chart of the temperature window: one series per logger against time.
// It reports the cursor and series selections to its view.
class CTemperatureChart : public CStyledChart
{
public:
    explicit CTemperatureChart(CTemperatureView* view, QWidget* parent = nullptr);

    void OnCursorMove(ChartX x) override;
    void OnCursorValue(int slot, float value, const QString& valueFormat, bool found, const ChartSeriesData* data,
                       int sampleIndex) override;
    void OnSeriesSelected() override;

private:
    QPointer<CTemperatureView> m_view;
};
