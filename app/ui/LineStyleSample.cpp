/*
 * Draws one sample, either a filled swatch or a horizontal line on a background, and reports left
 * clicks by tag. The setters store values and repaint only on request, so a caller can change
 * several and draw once. Pen style and width limit each other, so the order of those two calls
 * decides the result.
 */
#include "app/ui/LineStyleSample.h"

#include "charts/ChartPalette.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <array>

namespace {

Qt::PenStyle QtPenStyle(int style)
{
    switch (style) {
    case CLineStyleSample::kDash:
        return Qt::DashLine;
    case CLineStyleSample::kDot:
        return Qt::DotLine;
    case CLineStyleSample::kDashDot:
        return Qt::DashDotLine;
    case CLineStyleSample::kDashDotDot:
        return Qt::DashDotDotLine;
    case CLineStyleSample::kNoPen:
        return Qt::NoPen;
    // Solid and any unknown style number both end here.
    default:
        return Qt::SolidLine;
    }
}

}

CLineStyleSample::CLineStyleSample(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(40, 16);
}

void CLineStyleSample::Repaint(bool repaint)
{
    if (repaint)
        update();
}

void CLineStyleSample::SetLineColourIndex(int index, bool repaint)
{
    m_lineColourIndex = index;
    Repaint(repaint);
}

void CLineStyleSample::SetBackground(int index, int gradientMode, bool repaint)
{
    m_backgroundIndex = index;
    m_gradientMode = gradientMode;
    Repaint(repaint);
}

void CLineStyleSample::SetPenStyle(int style, bool repaint)
{
    m_penStyle = style;
    // A style other than solid forces width 1, even over a width of 0, so a swatch becomes a line.
    if (style != kSolid)
        m_lineWidth = 1;
    Repaint(repaint);
}

void CLineStyleSample::SetLineWidth(int width, bool repaint)
{
    m_lineWidth = width;
    // The later call wins: a dash followed by width 3 gives a solid line of width 3. Widths 0 and
    // 1 leave the style alone.
    if (width > 1)
        m_penStyle = kSolid;
    Repaint(repaint);
}

void CLineStyleSample::SetVisible(bool visible)
{
    // This flag only stops the painting. Unlike QWidget's setVisible, it leaves the widget in its
    // place and able to receive clicks.
    m_visible = visible;
    update();
}

void CLineStyleSample::FillGradient(QPainter& painter, const QRect& area, const QColor& colour)
{
    // The top starts half way to white, then half way again.
    const auto lighten = [](int c) {
        c += (255 - c) / 2;
        return c + (255 - c) / 2;
    };
    // Worked per channel: 0 goes to 127 and then 191, while 255 stays 255.
    const std::array<int, 3> start = {lighten(colour.red()), lighten(colour.green()), lighten(colour.blue())};
    const int height = area.height();
    const auto rowColour = [&](int row) {
        std::array<int, 3> c{};
        // The divisor is larger than any row number, so a channel below 255 never quite reaches
        // white. From 191 with height 20, row 19 gives 191 + 64 * 19 / 21 = 248.
        for (int i = 0; i < 3; ++i)
            c[i] = std::min(255, start[i] + (255 - start[i]) * row / (height + 1));
        return QColor(c[0], c[1], c[2]);
    };
    int bandTop = 0;
    QColor bandColour = rowColour(0);
    // Neighbouring rows of equal colour are filled as one band. The loop runs one step past the
    // last row to paint the final band; an area of no height paints nothing.
    for (int row = 1; row <= height; ++row) {
        const QColor next = row < height ? rowColour(row) : QColor();
        if (row < height && next == bandColour)
            continue;
        painter.fillRect(QRect(area.left(), area.top() + bandTop, area.width(), row - bandTop), bandColour);
        bandTop = row;
        bandColour = next;
    }
}

void CLineStyleSample::paintEvent(QPaintEvent*)
{
    if (!m_visible)
        return;
    QPainter painter(this);
    const QColor line = PaletteIndexToColor(m_lineColourIndex);
    // Width 0 or less means a swatch: the line colour fills the area, and background and pen style
    // play no part.
    if (m_lineWidth <= 0) {
        if (m_gradientMode == 0)
            painter.fillRect(rect(), line);
        else
            FillGradient(painter, rect(), line);
        return;
    }
    const QColor background = PaletteIndexToColor(m_backgroundIndex);
    if (m_gradientMode == 0)
        painter.fillRect(rect(), background);
    else
        FillGradient(painter, rect(), m_gradientMode == 1 ? background : line);
    QPen pen(line, m_lineWidth, QtPenStyle(m_penStyle));
    painter.setPen(pen);
    const int middle = height() / 2;
    // Leaves five pixels free at each end: a sample 90 wide is drawn from 5 to 84.
    painter.drawLine(5, middle, width() - 6, middle);
}

void CLineStyleSample::mousePressEvent(QMouseEvent* event)
{
    // Sent on the press, not the release; other buttons send nothing.
    if (event->button() == Qt::LeftButton)
        emit clicked(m_tag);
    QWidget::mousePressEvent(event);
}
