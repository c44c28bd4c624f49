#pragma once

#include "charts/ChartCanvas.h"

#include <QImage>
#include <QPoint>
#include <memory>
#include <optional>

// The drawing context of one paint or print pass of a chart. It draws through
// a canvas, keeps the current pen, brush and text colour chosen by palette
// index or by colour, and, when given a rectangle, sends every drawing
// operation to an off-screen image that reaches the target in one copy when
// the context is released, so a chart never flickers while it is drawn.
class CChartDC
{
public:
    static constexpr int kHatchStyles = 11;

    // The chart's own target, owned by the context for the pass.
    explicit CChartDC(std::unique_ptr<CChartCanvas> ownCanvas, std::optional<ChartRect> offscreen = std::nullopt);
    // A caller's target (printing, drawing into an image): external.
    explicit CChartDC(CChartCanvas& callersCanvas, std::optional<ChartRect> offscreen = std::nullopt);
    ~CChartDC();

    CChartDC(const CChartDC&) = delete;
    CChartDC& operator=(const CChartDC&) = delete;

    // Puts back what the pass changed and copies the off-screen image to the
    // target; the destructor calls it, a second call does nothing.
    void Release();

    void SetPen(QRgb colour, int width);
    void SetPenColorIndex(int paletteIndex, int width);
    void SetBrushColor(QRgb colour);
    void SetBrushStyle(int style);
    void SetBrushColorIndex(int paletteIndex);
    void SetBrushLightColorIndex(int paletteIndex, int factor);
    void SetBackgroundColour(QRgb colour);
    void SelectFont(const ChartFont& font);

    QRgb GetPenColour() const { return m_penColour; }
    QRgb GetBrushColour() const { return m_brushColour; }
    int GetBrushStyle() const { return m_brushStyle; }

    // Both corners are inside the drawn rectangle (left..right, top..bottom).
    void DrawRect(int left, int top, int right, int bottom, int penWidth, bool fill);
    void DrawLine(int x1, int y1, int x2, int y2, int penWidth);
    void DrawPolyline(int count, const QPoint* points, int penWidth, bool fill);
    void DrawText(int x, int y, const QString& text, bool opaque);
    ChartRect GetTextRect(const QString& text) const;
    QSize MeasureText(const ChartFont& font, const QString& text) const;

    void SetClipRect(const ChartRect& rect);
    ChartRect GetClipRect() const;

    bool IsExternalDC() const { return m_external; }
    CChartCanvas& GetCanvas() { return *m_canvas; }

    // A polygon or polyline straight onto a canvas with its own pen and brush;
    // the canvas's own state is left as it was. The fifth argument is unused.
    static void DrawPolygonIndex(CChartCanvas& canvas, int count, const QPoint* points, int penStyle,
                                 int paletteIndex, int unused, bool fill, int penWidth, bool blackOutline);
    // The same with colours; without fill the background colour shows in the
    // gaps of dotted and dashed pens.
    static void DrawPolygonRgb(CChartCanvas& canvas, int count, const QPoint* points, int penStyle, QRgb colour,
                               QRgb backgroundColour, bool fill, int penWidth, bool blackOutline);

    // The 8x8 image of a hatch style (1 to 11): set bits in the foreground
    // colour, clear bits in the background colour. A null image otherwise.
    static QImage HatchImage(int style, QRgb foreground, QRgb background);
    // Whether bit (column, row) of a style is set; row 0 is the top row of the image.
    static bool HatchBit(int style, int column, int row);

private:
    void Attach();
    void SelectPen(QRgb colour, int width);
    void ApplyBrush();
    static void DrawOwnPolygon(CChartCanvas& canvas, int count, const QPoint* points, const ChartPen& pen,
                               QRgb background, bool opaque, bool fill, bool blackOutline);
    // Re-creates the pen at a width above 1 for one drawing call.
    class WidePen;

    std::unique_ptr<CChartCanvas> m_ownCanvas;
    CChartCanvas* m_canvas;
    bool m_external;
    std::optional<ChartRect> m_offscreen;
    bool m_released = false;
    QRgb m_penColour;
    QRgb m_brushColour;
    int m_brushStyle = 0;
};
