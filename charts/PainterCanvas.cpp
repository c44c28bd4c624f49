/*
 * Draws chart primitives with a QPainter, either one it creates on a device or one the caller
 * lends. Drawing calls get their painter from Prepared, which picks the offscreen painter while
 * there is one and sets it up from GetState. BeginOffscreen redirects drawing into a transparent
 * image, and EndOffscreen puts that image on the target. The destructor ends a pass left open in
 * the same way, so a lent painter has to outlive the canvas.
 */
#include "charts/PainterCanvas.h"

#include "charts/ChartDC.h"

#include <QFontMetrics>
#include <QPaintDevice>
#include <QPolygon>

// Members initialise in declaration order, so m_ownPainter has to be declared before m_target,
// which reads it.
CPainterCanvas::CPainterCanvas(QPaintDevice& device)
    : m_ownPainter(std::make_unique<QPainter>(&device)), m_target(m_ownPainter.get())
{
}

CPainterCanvas::CPainterCanvas(QPainter& callersPainter) : m_target(&callersPainter)
{
}

CPainterCanvas::~CPainterCanvas()
{
    if (m_offscreenPainter)
        EndOffscreen();
}

QPen CPainterCanvas::ToQPen(const ChartPen& pen)
{
    Qt::PenStyle style = Qt::SolidLine;
    switch (pen.style) {
    case PenDash: style = Qt::DashLine; break;
    case PenDot: style = Qt::DotLine; break;
    case PenDashDot: style = Qt::DashDotLine; break;
    case PenDashDotDot: style = Qt::DashDotDotLine; break;
    case PenNull: style = Qt::NoPen; break;
    default: break;
    }
    // Width 0 and 1 both mean the thinnest line the device draws.
    QPen result(QColor(pen.colour), pen.width > 1 ? pen.width : 0, style);
    result.setCapStyle(Qt::FlatCap);
    result.setJoinStyle(Qt::MiterJoin);
    return result;
}

QBrush CPainterCanvas::ToQBrush(const ChartBrush& brush)
{
    const QImage hatch = CChartDC::HatchImage(brush.style, brush.hatchColour, brush.colour);
    if (!hatch.isNull())
        return QBrush(hatch);
    return QBrush(QColor(brush.colour));
}

ChartRect CPainterCanvas::DeviceRect() const
{
    const QPaintDevice* device = m_target->device();
    if (device == nullptr)
        return {};
    return ChartRect{0, 0, device->width(), device->height()};
}

QPainter* CPainterCanvas::Prepared()
{
    QPainter* painter = m_offscreenPainter ? m_offscreenPainter.get() : m_target;
    // A painter that is not active yields null, and the drawing calls then do nothing.
    if (painter == nullptr || !painter->isActive())
        return nullptr;
    const State& state = GetState();
    painter->setPen(ToQPen(state.pen));
    painter->setBrush(ToQBrush(state.brush));
    painter->setBackground(QColor(state.backgroundColour));
    painter->setBackgroundMode(state.opaqueBackground ? Qt::OpaqueMode : Qt::TransparentMode);
    painter->setFont(state.font.font);
    if (state.clipped)
        painter->setClipRect(state.clip.left, state.clip.top, state.clip.Width(), state.clip.Height());
    else
        painter->setClipping(false);
    return painter;
}

void CPainterCanvas::FillRect(const ChartRect& rect)
{
    if (QPainter* painter = Prepared())
        painter->fillRect(rect.left, rect.top, rect.Width(), rect.Height(), painter->brush());
}

void CPainterCanvas::DrawRectangle(const ChartRect& rect)
{
    // QPainter outlines one pixel beyond the given size; the edge pixels of
    // the rectangle are left..right-1 and top..bottom-1.
    if (QPainter* painter = Prepared())
        painter->drawRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
}

void CPainterCanvas::DrawLine(QPoint from, QPoint to)
{
    if (QPainter* painter = Prepared())
        painter->drawLine(from, to);
}

void CPainterCanvas::DrawPolyline(const QPoint* points, int count)
{
    if (QPainter* painter = Prepared())
        painter->drawPolyline(points, count);
}

void CPainterCanvas::DrawPolygon(const QPoint* points, int count)
{
    // With odd-even filling, an area that a self-crossing outline encloses twice stays unfilled.
    if (QPainter* painter = Prepared())
        painter->drawPolygon(points, count, Qt::OddEvenFill);
}

void CPainterCanvas::DrawText(QPoint topLeft, const QString& text)
{
    QPainter* painter = Prepared();
    if (painter == nullptr)
        return;
    const State& state = GetState();
    // Prepared sets pen, font and clip afresh but not the transform, so without save and restore
    // the shift and rotation would carry over into later drawing.
    painter->save();
    painter->setPen(QColor(state.textColour));
    painter->translate(topLeft);
    // QPainter turns clockwise for positive degrees, and the escapement counts tenths of a degree
    // the other way: 900 becomes -90, text running upwards.
    if (state.font.escapement != 0)
        painter->rotate(-state.font.escapement / 10.0);
    const QFontMetrics metrics(state.font.font, painter->device());
    // drawText places the baseline, so the ascent is added to put the top of the text at the given
    // point.
    painter->drawText(0, metrics.ascent(), text);
    painter->restore();
}

QSize CPainterCanvas::MeasureText(const ChartFont& font, const QString& text) const
{
    // Gives the size of the unrotated text; the font's escapement does not enter.
    const QFontMetrics metrics(font.font, m_target->device());
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

void CPainterCanvas::BeginOffscreen(const ChartRect& rect)
{
    // A begin inside an open pass is ignored, so passes do not nest: the first EndOffscreen closes
    // the pass.
    if (m_offscreenPainter || rect.IsEmpty())
        return;
    m_offscreenRect = rect;
    m_offscreenImage = QImage(rect.Width(), rect.Height(), QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels. Transparent ones let the target show through wherever
    // nothing is drawn.
    m_offscreenImage.fill(Qt::transparent);
    m_offscreenPainter = std::make_unique<QPainter>(&m_offscreenImage);
}

void CPainterCanvas::EndOffscreen()
{
    if (!m_offscreenPainter)
        return;
    // The painter has to finish before its image is drawn or replaced; the reset also sends
    // Prepared back to the target.
    m_offscreenPainter->end();
    m_offscreenPainter.reset();
    if (m_target->isActive()) {
        m_target->save();
        // The last drawing call may have left a clip on the target that would cut the image;
        // restore brings it back afterwards.
        m_target->setClipping(false);
        m_target->drawImage(m_offscreenRect.left, m_offscreenRect.top, m_offscreenImage);
        m_target->restore();
    }
    m_offscreenImage = QImage();
}
