#pragma once

#include "correlation/ui/CorrelationChartPane.h"
#include "correlation/ui/PeakMarkerList.h"

#include <map>

// The correlation curve along the pipe (graph type 0): one series per
// correlated recording, each with its peak markers, and below the plot the
// pipe strip: both loggers, the length and velocity, the chosen marker's
// distances and confidence and a triangle per peak. A click in the pane moves
// on to the next marker; the lag panes, derived from this one, follow.
class CCorrelationPeakPane : public CCorrelationChartPane
{
public:
    explicit CCorrelationPeakPane(CCorrelationProgressDlg* dialog, QWidget* parent = nullptr);

    // The markers of a series shown on this pane.
    void SetMarkers(const CChartSeries* series, CPeakMarkerList markers);
    CPeakMarkerList* GetMarkers(const CChartSeries* series);
    // The markers of the current series; null when it has none.
    CPeakMarkerList* GetCurrentMarkers();
    // Chooses a marker of the current series and tells the other panes.
    void SelectMarker(int marker);

    // The strip's texts: pipe length with velocity, and the two loggers.
    void SetStripTexts(const QString& lengthAndVelocity, const QString& logger1, const QString& logger2);
    // Above one path between the loggers the strip's length text is italic.
    void SetPathCount(int pathCount);
    bool IsLengthTextItalic() const { return m_italicLength; }

    // Told when the chosen marker changes; the view keeps the panes in step.
    std::function<void(CCorrelationPeakPane*, int marker)> onMarkerChanged;

    QString CursorText(int pointIndex) const override;
    // The axis and the cursor show |correlation| while the plot shows its
    // signed square; the ticks stay evenly spaced in the plotted values.
    double AxisLabelValue(double value, int slot) const override;
    void OnCurrentSeriesChanged(int slot) override;
    void PaintBottomBand(CChartDC& dc, const ChartRect& band) override;
    void ReleaseSeries(int slot) override;

protected:
    // Whether this pane's values are signed squares.
    virtual bool IsSquared() const;
    // Where a marker sits on this pane's series.
    virtual int MarkerPoint(const PeakMarker& marker) const { return marker.curveIndex; }
    // The chosen marker changed: place the series cursor on it.
    virtual void MarkersChanged();

    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintMarkers(CChartDC& dc, const ChartRect& band, const CPeakMarkerList& markers);

    std::map<const CChartSeries*, CPeakMarkerList> m_markers;
    QString m_lengthText;
    QString m_logger1;
    QString m_logger2;
    bool m_italicLength = false;
};
