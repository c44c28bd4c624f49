#pragma once

#include "charts/ChartCanvas.h"

#include <QPoint>
#include <vector>

// Paints one run of a series, already mapped to device pixels, in one of the
// chart's graph styles: lines, filled lines, points, bars and ribbons. The
// chart decides which samples form the run and where they lie; the painter
// only decides how they look, and thins out runs with several samples per
// pixel column so that huge series cost no more than the plot is wide.
class CSeriesPainter
{
public:
    struct Style
    {
        ChartRect plot;             // where the series may draw (shifted back in 3-D)
        int colourIndex = 0;        // palette index of the series
        int backgroundIndex = 15;   // palette index of the chart background
        int lineStyle = PenSolid;
        int lineWidth = 1;
        int batch = 4000;           // points per polyline call
        int zeroY = 0;              // pixel row of the value 0
        int depthStepX = 0;         // one 3-D depth step, pixels
        int depthStepY = 0;
        double samplePitch = 1.0;   // pixels between neighbouring samples
        bool hollowPoints = false;  // value-axis point charts draw outlines only
    };

    // Samples of one run, one point per sample; `staircase` series hold each
    // value until the next sample's x.
    CSeriesPainter(CChartCanvas& canvas, const Style& style);

    void Lines(std::vector<QPoint> points, bool filled, bool decimate);
    void Points(const std::vector<QPoint>& points);
    // Bars as wide as the sample pitch times sixths/6, on a 3-D block when asked.
    void Bars(const std::vector<QPoint>& points, int sixths, bool threeD, bool decimate);
    void Ribbon(const std::vector<QPoint>& points);

    // Samples that share a pixel column become four points at that column:
    // the first sample, the column's extremes and the last sample. For filled
    // charts both extremes take the one farther from the zero line when they
    // lie on one side of it. The last `tail` samples stay one point each.
    static std::vector<QPoint> DecimateColumns(const std::vector<QPoint>& points, bool filled, int zeroY,
                                               int tail = 20);
    // Two points per sample: the value held from its x to the next sample's x.
    static std::vector<QPoint> Staircase(const std::vector<QPoint>& points, int lastStep);

    // The pixel column spans of a decimated bar chart: per column the smallest
    // and largest pixel row, widened to the zero line.
    struct ColumnSpan
    {
        int x = 0;
        int top = 0;
        int bottom = 0;
    };
    static std::vector<ColumnSpan> BarColumns(const std::vector<QPoint>& points, int zeroY);

private:
    void LineBatches(const std::vector<QPoint>& points, bool filled);
    void FillBatch(const QPoint* points, int count);
    void Bar(int left, int right, int valueY, bool threeD);
    int ZeroRow() const;

    CChartCanvas& m_canvas;
    Style m_style;
};
