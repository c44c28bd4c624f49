#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// A sample of how a graph line looks: its colour, pen style and width drawn
// across a background of a plain colour or a gradient. Width 0 shows the
// line colour as a solid patch. A click reports the sample's tag.
class CLineStyleSample : public QWidget
{
    Q_OBJECT

public:
    // Pen styles as the settings keep them.
    enum PenStyle { kSolid = 0, kDash = 1, kDot = 2, kDashDot = 3, kDashDotDot = 4, kNoPen = -1 };

    explicit CLineStyleSample(QWidget* parent = nullptr);

    void SetLineColourIndex(int index, bool repaint = true);
    // Gradient modes: 0 plain, 1 gradient of the background colour, 2 of the
    // line colour.
    void SetBackground(int index, int gradientMode, bool repaint = true);
    // A broken line is always one pixel wide, and a wider line always solid.
    void SetPenStyle(int style, bool repaint = true);
    void SetLineWidth(int width, bool repaint = true);
    void SetVisible(bool visible);
    void SetTag(int tag) { m_tag = tag; }

    int GetLineColourIndex() const { return m_lineColourIndex; }
    int GetLineWidth() const { return m_lineWidth; }
    int GetPenStyle() const { return m_penStyle; }
    int GetBackgroundIndex() const { return m_backgroundIndex; }
    int GetGradientMode() const { return m_gradientMode; }
    int GetTag() const { return m_tag; }

    // Fills `area` from the colour lightened twice towards white at the top
    // to white at the bottom, in bands of equal colour.
    static void FillGradient(QPainter& painter, const QRect& area, const QColor& colour);

signals:
    void clicked(int tag);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void Repaint(bool repaint);

    int m_lineColourIndex = 0;
    int m_backgroundIndex = 15;
    int m_gradientMode = 0;
    int m_penStyle = kNoPen;
    int m_lineWidth = 0;
    bool m_visible = true;
    int m_tag = 0;
};
