/*
 * Wraps a canvas for one drawing pass: construction saves the canvas state and, if asked,
 * redirects drawing to an off-screen image, and Release undoes both in reverse order. The pen and
 * brush colours are remembered here as well as on the canvas, because a hatch brush is built from
 * both of them. Drawing calls bring their own pen width and borrow a wider pen for that one call.
 * The static polygon functions use no member of the context and work on the canvas they are given,
 * between a Save and a Restore.
 */
#include "charts/ChartDC.h"

#include "charts/ChartPalette.h"

#include <array>
#include <vector>

namespace {

// Rows 1 to 8 of each hatch style; row 1 is the bottom row of the 8x8 image.
// 'X' takes the pen colour, '.' the brush colour.
constexpr std::array<std::array<const char*, 8>, CChartDC::kHatchStyles> kHatchRows = {{
    {".X.X.X.X", "X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X", "X.X.X.X.", ".X.X.X.X", "X.X.X.X."},
    {"........", "........", "........", "..X...X.", "........", "........", "........", "X...X..."},
    {".X...X..", "X...X...", "...X...X", "..X...X.", ".X...X..", "X...X...", "...X...X", "..X...X."},
    {"...X...X", "X...X...", ".X...X..", "..X...X.", "...X...X", "X...X...", ".X...X..", "..X...X."},
    {"X......X", ".X....X.", "..X..X..", "...XX...", "X......X", ".X....X.", "..X..X..", "...XX..."},
    {"X.X.X.X.", "X.X.X.X.", "X.X.X.X.", "X.X.X.X.", "X.X.X.X.", "X.X.X.X.", "X.X.X.X.", "X.X.X.X."},
    {"X...X...", "X...X...", "X...X...", "X...X...", "X...X...", "X...X...", "X...X...", "X...X..."},
    {"XXXXXXXX", "........", "XXXXXXXX", "........", "XXXXXXXX", "........", "XXXXXXXX", "........"},
    {"XXXXXXXX", "........", "........", "........", "XXXXXXXX", "........", "........", "........"},
    {"XXXXXXXX", "X.X.X.X.", "XXXXXXXX", "X.X.X.X.", "XXXXXXXX", "X.X.X.X.", "XXXXXXXX", "X.X.X.X."},
    {"XXXXXXXX", "X...X...", "X...X...", "X...X...", "XXXXXXXX", "X...X...", "X...X...", "X...X..."},
}};

bool IsHatchStyle(int style)
{
    return style >= 1 && style <= CChartDC::kHatchStyles;
}

// The pen a chart starts every pass with, and the brush: navy lines on green.
constexpr QRgb kInitialPen = qRgb(0, 0, 128);
constexpr QRgb kInitialBrush = qRgb(0, 128, 0);

}

// Scope guard for one drawing call. A width above 1 is selected on construction and width 1 on
// destruction, both in the context's pen colour, so the pen goes back to 1 and not to the width it
// had before. A width of 1 or less leaves the canvas pen alone.
class CChartDC::WidePen
{
public:
    WidePen(CChartDC& dc, int width) : m_dc(dc), m_wide(width > 1)
    {
        if (m_wide)
            m_dc.SelectPen(m_dc.m_penColour, width);
    }
    ~WidePen()
    {
        if (m_wide)
            m_dc.SelectPen(m_dc.m_penColour, 1);
    }
    WidePen(const WidePen&) = delete;
    WidePen& operator=(const WidePen&) = delete;

private:
    CChartDC& m_dc;
    bool m_wide;
};

// The canvas pointer is read from the member, since the parameter has been moved from by then;
// this relies on m_ownCanvas being declared before m_canvas.
CChartDC::CChartDC(std::unique_ptr<CChartCanvas> ownCanvas, std::optional<ChartRect> offscreen)
    : m_ownCanvas(std::move(ownCanvas)), m_canvas(m_ownCanvas.get()), m_external(false), m_offscreen(offscreen),
      m_penColour(kInitialPen), m_brushColour(kInitialBrush)
{
    Attach();
}

CChartDC::CChartDC(CChartCanvas& callersCanvas, std::optional<ChartRect> offscreen)
    : m_canvas(&callersCanvas), m_external(true), m_offscreen(offscreen), m_penColour(kInitialPen),
      m_brushColour(kInitialBrush)
{
    Attach();
}

CChartDC::~CChartDC()
{
    Release();
}

void CChartDC::Attach()
{
    // The caller's pen, brush and font come back when the pass ends.
    m_canvas->Save();
    if (m_offscreen)
        m_canvas->BeginOffscreen(*m_offscreen);
}

void CChartDC::Release()
{
    if (m_released)
        return;
    // Set before the work is done, so the destructor finds nothing left to do after an explicit
    // Release.
    m_released = true;
    if (m_offscreen)
        m_canvas->EndOffscreen();
    m_canvas->Restore();
    // With an owned canvas m_canvas has no object behind it from here on, so no drawing call may
    // follow Release.
    m_ownCanvas.reset();
}

// Changes the pen on the canvas alone: m_penColour and the text colour stay, which lets WidePen
// change the width without side effects.
void CChartDC::SelectPen(QRgb colour, int width)
{
    m_canvas->SetPen(ChartPen{colour, width, PenSolid});
}

// Builds the brush from the remembered colours and style. A style outside 1 to 11 is drawn as 0,
// solid, while m_brushStyle keeps the number it was given.
void CChartDC::ApplyBrush()
{
    ChartBrush brush;
    brush.colour = m_brushColour;
    brush.style = IsHatchStyle(m_brushStyle) ? m_brushStyle : 0;
    brush.hatchColour = m_penColour;
    m_canvas->SetBrush(brush);
}

void CChartDC::SetPen(QRgb colour, int width)
{
    m_penColour = colour;
    SelectPen(colour, width);
    // Text takes the pen colour too, so a caller chooses a label's colour with SetPen before
    // DrawText.
    m_canvas->SetTextColour(colour);
    // Hatch lines are drawn in the pen colour, so the pattern follows the pen.
    if (IsHatchStyle(m_brushStyle))
        ApplyBrush();
}

void CChartDC::SetPenColorIndex(int paletteIndex, int width)
{
    SetPen(PaletteIndexToRgb(paletteIndex), width);
}

void CChartDC::SetBrushColor(QRgb colour)
{
    m_brushColour = colour;
    ApplyBrush();
}

void CChartDC::SetBrushStyle(int style)
{
    if (style == m_brushStyle)
        return;
    m_brushStyle = style;
    SetBrushColor(m_brushColour);
}

void CChartDC::SetBrushColorIndex(int paletteIndex)
{
    SetBrushColor(PaletteIndexToRgb(paletteIndex));
}

void CChartDC::SetBrushLightColorIndex(int paletteIndex, int factor)
{
    SetBrushColor(LightenPaletteColor(paletteIndex, factor));
}

void CChartDC::SetBackgroundColour(QRgb colour)
{
    m_canvas->SetBackground(colour, m_canvas->IsBackgroundOpaque());
}

void CChartDC::SelectFont(const ChartFont& font)
{
    m_canvas->SetFont(font);
}

void CChartDC::DrawRect(int left, int top, int right, int bottom, int penWidth, bool fill)
{
    WidePen pen(*this, penWidth);
    // The corners given are inside the rectangle, while ChartRect leaves out its right and bottom
    // edge, hence the + 1: 0 to 9 becomes 0 to 10, ten pixels.
    if (fill)
        m_canvas->FillRect(ChartRect{left, top, right + 1, bottom + 1});
    // A pen width of 0 means no outline, which is how plain areas are filled.
    if (penWidth > 0)
        m_canvas->DrawRectangle(ChartRect{left, top, right + 1, bottom + 1});
}

void CChartDC::DrawLine(int x1, int y1, int x2, int y2, int penWidth)
{
    WidePen pen(*this, penWidth);
    m_canvas->DrawLine(QPoint(x1, y1), QPoint(x2, y2));
}

void CChartDC::DrawPolyline(int count, const QPoint* points, int penWidth, bool fill)
{
    if (count <= 0 || points == nullptr)
        return;
    WidePen pen(*this, penWidth);
    if (fill)
        m_canvas->DrawPolygon(points, count);
    else
        m_canvas->DrawPolyline(points, count);
}

void CChartDC::DrawText(int x, int y, const QString& text, bool opaque)
{
    // The opacity is changed for this one text and put back afterwards; the background colour
    // stays the same throughout.
    const bool wasOpaque = m_canvas->IsBackgroundOpaque();
    const QRgb background = m_canvas->GetBackgroundColour();
    m_canvas->SetBackground(background, opaque);
    m_canvas->DrawText(QPoint(x, y), text);
    m_canvas->SetBackground(background, wasOpaque);
}

ChartRect CChartDC::GetTextRect(const QString& text) const
{
    const QSize size = m_canvas->MeasureText(m_canvas->GetFont(), text);
    return ChartRect{0, 0, size.width(), size.height()};
}

QSize CChartDC::MeasureText(const ChartFont& font, const QString& text) const
{
    return m_canvas->MeasureText(font, text);
}

void CChartDC::SetClipRect(const ChartRect& rect)
{
    m_canvas->SetClipRect(rect);
}

ChartRect CChartDC::GetClipRect() const
{
    return m_canvas->GetClipRect();
}

void CChartDC::DrawPolygonIndex(CChartCanvas& canvas, int count, const QPoint* points, int penStyle,
                                int paletteIndex, int /*unused*/, bool fill, int penWidth, bool blackOutline)
{
    const QRgb colour = PaletteIndexToRgb(paletteIndex);
    // A filled shape stands on an opaque background of its own colour; a
    // line lets what lies under it show through the gaps of its pen.
    const QRgb background = fill ? colour : canvas.GetBackgroundColour();
    // fill is passed twice: first as the opacity of the background, then as the fill flag itself.
    DrawOwnPolygon(canvas, count, points, ChartPen{colour, penWidth, penStyle}, background, fill, fill, blackOutline);
}

void CChartDC::DrawPolygonRgb(CChartCanvas& canvas, int count, const QPoint* points, int penStyle, QRgb colour,
                              QRgb backgroundColour, bool fill, int penWidth, bool blackOutline)
{
    DrawOwnPolygon(canvas, count, points, ChartPen{colour, penWidth, penStyle}, fill ? colour : backgroundColour,
                   canvas.IsBackgroundOpaque(), fill, blackOutline);
}

// Draws the shape with its own pen, background and, when filled, a solid brush in the pen's
// colour. The black outline follows in a second Save and Restore pair so that it lies on top of
// the fill. It runs only through the points given, so a caller who wants it closed repeats the
// first point at the end.
void CChartDC::DrawOwnPolygon(CChartCanvas& canvas, int count, const QPoint* points, const ChartPen& pen,
                              QRgb background, bool opaque, bool fill, bool blackOutline)
{
    if (count <= 0 || points == nullptr)
        return;
    canvas.Save();
    canvas.SetPen(pen);
    canvas.SetBackground(background, opaque);
    if (fill) {
        canvas.SetBrush(ChartBrush{pen.colour, 0, pen.colour});
        canvas.DrawPolygon(points, count);
    } else {
        canvas.DrawPolyline(points, count);
    }
    canvas.Restore();
    if (fill && blackOutline) {
        canvas.Save();
        canvas.SetPen(ChartPen{qRgb(0, 0, 0), pen.width, pen.style});
        canvas.DrawPolyline(points, count);
        canvas.Restore();
    }
}

bool CChartDC::HatchBit(int style, int column, int row)
{
    // The bounds are tested before the table is read. For style 8, row 7 reads entry 7 - 7 = 0, a
    // full line, so that pattern has a line along its bottom row.
    if (!IsHatchStyle(style) || column < 0 || column > 7 || row < 0 || row > 7)
        return false;
    // The table lists the bottom row first.
    return kHatchRows[static_cast<size_t>(style - 1)][static_cast<size_t>(7 - row)][column] == 'X';
}

QImage CChartDC::HatchImage(int style, QRgb foreground, QRgb background)
{
    if (!IsHatchStyle(style))
        return {};
    QImage image(8, 8, QImage::Format_RGB32);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
            image.setPixel(column, row, HatchBit(style, column, row) ? foreground : background);
    return image;
}
