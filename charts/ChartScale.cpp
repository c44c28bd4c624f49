/*
 * Keeps one chart's y range and zoom history for a series and maps values to pixel rows. PopZoom
 * hands a level back through its arguments and leaves the shown range as it is, so applying the
 * level is up to the caller.
 */
#include "charts/ChartScale.h"

#include "charts/ChartSeries.h"

#include <algorithm>
#include <cmath>

ChartScale::ChartScale(const CChartSeries& series)
    : series(&series), fullYMax(series.Data().yMax), fullYMin(series.Data().yMin), shownYMin(series.Data().yMin),
      shownYMax(series.Data().yMax)
{
}

void ChartScale::PushZoom(ChartX xMin, ChartX xMax, float yMin, float yMax)
{
    m_zoomStack.push_back(ZoomLevel{xMin, xMax, yMin, yMax});
}

bool ChartScale::PopZoom(ChartX& xMin, ChartX& xMax, float& yMin, float& yMax)
{
    if (m_zoomStack.empty())
        return false;
    const ZoomLevel level = m_zoomStack.back();
    m_zoomStack.pop_back();
    xMin = level.xMin;
    xMax = level.xMax;
    yMin = level.yMin;
    yMax = level.yMax;
    return true;
}

int ChartScale::PixelY(double value) const
{
    const double pixel = yPixelOrigin - value * pixelsPerY;
    // A NaN fails the comparison and so goes to 15000, as plus infinity does. The cast below needs
    // a finite value within int range.
    if (!std::isfinite(pixel))
        return pixel < 0 ? -15000 : 15000;
    return static_cast<int>(std::clamp(pixel, -15000.0, 15000.0));
}
