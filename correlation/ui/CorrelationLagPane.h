#pragma once

#include "correlation/ui/CorrelationPeakPane.h"

// The correlation function over time, signed (graph type 1) or as its
// magnitude (graph type 2), with the lags outside the pipe marked and the
// peaks placed at their delays.
class CCorrelationLagPane : public CCorrelationPeakPane
{
public:
    explicit CCorrelationLagPane(CCorrelationProgressDlg* dialog, QWidget* parent = nullptr);

    QString CursorText(int pointIndex) const override;
    // The delay of a point of a lag series of `pointCount` points and, inside
    // the lags the pipe allows, its place on the pipe.
    static QString LagCursorText(const CCrossCorrelator& result, int pointCount, int pointIndex);

protected:
    bool IsSquared() const override;
    int MarkerPoint(const PeakMarker& marker) const override { return marker.plotPoint; }
};
