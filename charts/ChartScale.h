#pragma once

#include "charts/ChartSeries.h"

#include <vector>

// One chart's view of one attached series: the y range it shows, its zoom
// history and the pixel mapping of the last layout. Each chart keeps its own,
// so charts that share a series zoom independently.
class ChartScale
{
public:
    struct ZoomLevel
    {
        ChartX xMin = 0;
        ChartX xMax = 0;
        float yMin = 0.0f;
        float yMax = 0.0f;
    };

    // Takes the full and the shown y range from the series' y max and y min.
    explicit ChartScale(const CChartSeries& series);

    void PushZoom(ChartX xMin, ChartX xMax, float yMin, float yMax);
    // Takes back the last level pushed; false when there is none.
    bool PopZoom(ChartX& xMin, ChartX& xMax, float& yMin, float& yMax);
    void ClearZoom() { m_zoomStack.clear(); }
    bool HasZoom() const { return !m_zoomStack.empty(); }

    // Pixel row of a value in the last layout, held inside -15000..15000 so
    // that extreme zooms never overflow a device's coordinates.
    int PixelY(double value) const;

    const CChartSeries* series;
    bool hidden = false;
    bool automatic = true;
    float fullYMax;
    float fullYMin;
    float shownYMin;
    float shownYMax;
    float pixelsPerY = 0.0f;
    int yPixelOrigin = 0; // pixel y of value v = origin - v * pixelsPerY
    double yTickStep = 0.0;
    double firstYTick = 0.0;

private:
    std::vector<ZoomLevel> m_zoomStack;
};
