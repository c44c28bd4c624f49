#pragma once

#include "charts/ui/StyledChart.h"

#include <memory>

class CTimelineSeries;

// A series of recordings drawn as an on/off signal over time, with the time
// of day of each recording's start below the plot and a cursor at the
// present time that moves on each second. The scheduled recordings dialog
// and the quick recording series dialog show it.
class CRecordingTimelineChart : public CStyledChart
{
public:
    static constexpr int kBottomBandHeight = 30;
    static constexpr int kLabelFontHeight = 12;

    explicit CRecordingTimelineChart(QWidget* parent = nullptr);

    // Shows `series` as the chart's one series, laid out anew.
    void ShowTimeline(const std::shared_ptr<CTimelineSeries>& series);
    // Lays the chart out again after the series' schedule changed; blue.
    void RebuildTimeline();
    // Turns the series red once its first recording has begun at `now`;
    // true (and the chart repainted) when the colour changed.
    bool UpdateColour(qint64 now);
    std::shared_ptr<CTimelineSeries> GetTimeline() const { return m_timeline; }

    // Moves the time cursor to `now` and repaints the time below the plot,
    // leaving the rest of the chart as it was drawn.
    void MoveTimeCursor(qint64 now);
    void DrawBottomBand() { update(); }

    // The labels of the recordings' starts that were drawn last, left to right.
    const QStringList& GetDrawnLabels() const { return m_drawnLabels; }
    QString GetTimeText() const;

protected:
    void PaintBottomBand(CChartDC& dc, const ChartRect& band) override;
    void PaintOverlay(QPainter& painter) override;

private:
    ChartFont LabelFont() const;
    QRgb AxisColour() const;

    std::shared_ptr<CTimelineSeries> m_timeline;
    int m_slot = 0;
    qint64 m_now = 0;
    QStringList m_drawnLabels;
};
