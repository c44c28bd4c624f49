#pragma once

#include <vector>

// Colours (palette indexes), pen styles and widths of one chart: per series
// slot and for the axes, the grid and the background. Styled charts fill it
// from the chart settings; the defaults are the chart's own.
struct ChartAppearance
{
    std::vector<int> seriesColour;
    std::vector<int> seriesLineStyle;
    std::vector<int> seriesLineWidth;
    int axisColour = 0;
    int backgroundColour = 15;
    int gridColour = 7;
    int textColour = 0;
    int axisLineStyle = 0;
    int axisLineWidth = 1;
    int gridLineStyle = 0;
    int gridLineWidth = 1;
    bool currentSeriesOverride = false;
    int currentSeriesStyle = 0;
    int currentSeriesWidth = 1;
    bool secondSeriesOverride = false;
    int secondSeriesStyle = 0;
    int secondSeriesWidth = 1;

    // The colour a new slot gets by its number: teal, purple, navy, olive,
    // grey, maroon, blue, red, then round again.
    static int DefaultSeriesColour(int slot);
    // Grows the per-slot entries to `capacity`, new slots with the defaults.
    void Grow(int capacity);
};
