#pragma once

#include <QFont>
#include <QPoint>
#include <QRgb>
#include <QSize>
#include <QString>

#include <vector>

// A rectangle in device pixels with the right and bottom edges exclusive, as
// the chart's layout arithmetic counts them: width = right - left.
struct ChartRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    // Whether `inner` lies whole inside: what a label needs to be read.
    bool Contains(const ChartRect& inner) const
    {
        return inner.left >= left && inner.top >= top && inner.right <= right && inner.bottom <= bottom;
    }
    // Whether the two share a pixel: two labels that do are read as one.
    bool Intersects(const ChartRect& other) const
    {
        return !IsEmpty() && !other.IsEmpty() && left < other.right && other.left < right && top < other.bottom &&
               other.top < bottom;
    }
    bool operator==(const ChartRect&) const = default;
};

// Pen styles of the chart settings: the numbers stored in the configuration.
enum ChartPenStyle : int {
    PenSolid = 0,
    PenDash = 1,
    PenDot = 2,
    PenDashDot = 3,
    PenDashDotDot = 4,
    PenNull = 5,
};

struct ChartPen
{
    QRgb colour = qRgb(0, 0, 0);
    int width = 1;
    int style = PenSolid;
    bool operator==(const ChartPen&) const = default;
};

// A brush is solid (style 0) or one of the eleven 8x8 hatch patterns (styles
// 1 to 11), whose set bits take the hatch colour and clear bits the colour.
struct ChartBrush
{
    QRgb colour = qRgb(255, 255, 255);
    int style = 0;
    QRgb hatchColour = qRgb(0, 0, 0);
    bool operator==(const ChartBrush&) const = default;
};

// A font as the chart selects it: the face and size, and the text direction
// (0 for horizontal text, 900 tenths of a degree for text that runs upwards).
struct ChartFont
{
    QFont font;
    int escapement = 0;
};

// Where chart drawing ends up: a painter on a screen image, a printer or an
// image, or a recording for tests. It keeps a current pen, brush, font, text
// colour, background and clip like a device context, so that a drawing
// context can select them once and draw many times. Coordinates are device
// pixels. A new canvas has a black pen, a white brush, black text on a
// transparent white background and no clip.
class CChartCanvas
{
public:
    struct State
    {
        ChartPen pen;
        ChartBrush brush;
        QRgb textColour = qRgb(0, 0, 0);
        QRgb backgroundColour = qRgb(255, 255, 255);
        bool opaqueBackground = false;
        ChartFont font;
        bool clipped = false;
        ChartRect clip;
    };

    enum class Change { Pen, Brush, TextColour, Background, Font, Clip, Save, Restore };

    virtual ~CChartCanvas() = default;

    void SetPen(const ChartPen& pen);
    void SetBrush(const ChartBrush& brush);
    void SetTextColour(QRgb colour);
    void SetBackground(QRgb colour, bool opaque);
    void SetFont(const ChartFont& font);
    void SetClipRect(const ChartRect& rect);

    ChartPen GetPen() const { return m_state.pen; }
    ChartBrush GetBrush() const { return m_state.brush; }
    QRgb GetBackgroundColour() const { return m_state.backgroundColour; }
    bool IsBackgroundOpaque() const { return m_state.opaqueBackground; }
    ChartFont GetFont() const { return m_state.font; }
    const State& GetState() const { return m_state; }
    // The clip rectangle, or the whole device while nothing clips.
    ChartRect GetClipRect() const;

    // Save and Restore nest: Restore brings back the state of the matching
    // Save. A Restore without a Save does nothing.
    void Save();
    void Restore();

    // Fills the rectangle with the current brush and no border.
    virtual void FillRect(const ChartRect& rect) = 0;
    // The outline with the current pen on the edge pixels, the inside with
    // the current brush.
    virtual void DrawRectangle(const ChartRect& rect) = 0;
    virtual void DrawLine(QPoint from, QPoint to) = 0;
    virtual void DrawPolyline(const QPoint* points, int count) = 0;
    // A closed polygon filled with the current brush (alternate filling).
    virtual void DrawPolygon(const QPoint* points, int count) = 0;
    // Text with its top-left corner at the point (for upward text, the point
    // where the text starts, its top towards the left), in the text colour.
    virtual void DrawText(QPoint topLeft, const QString& text) = 0;

    // The size of a text in a font, as this device measures it.
    virtual QSize MeasureText(const ChartFont& font, const QString& text) const = 0;

    // Between these calls everything is drawn into an off-screen image the
    // size of the rectangle (its own origin at 0,0), which EndOffscreen
    // copies onto the target at the rectangle's left and top.
    virtual void BeginOffscreen(const ChartRect& rect) = 0;
    virtual void EndOffscreen() = 0;

protected:
    virtual ChartRect DeviceRect() const = 0;
    // Told after every change of the state, so a canvas can follow it.
    virtual void StateChanged(Change /*change*/) {}

private:
    State m_state;
    std::vector<State> m_saved;
};
