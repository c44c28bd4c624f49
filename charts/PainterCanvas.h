#pragma once

#include "charts/ChartCanvas.h"

#include <QImage>
#include <QPainter>
#include <memory>

class QPaintDevice;

// A canvas that draws with QPainter: onto a screen image, a QImage or a
// QPrinter (through the painter the caller already has, or one of its own on
// the device). Off-screen passes draw into a transparent image that is laid
// over the target, which gives the same result as reading the target back,
// drawing and copying it out again, and works on devices that cannot be read.
class CPainterCanvas : public CChartCanvas
{
public:
    explicit CPainterCanvas(QPaintDevice& device);
    explicit CPainterCanvas(QPainter& callersPainter);
    ~CPainterCanvas() override;

    void FillRect(const ChartRect& rect) override;
    void DrawRectangle(const ChartRect& rect) override;
    void DrawLine(QPoint from, QPoint to) override;
    void DrawPolyline(const QPoint* points, int count) override;
    void DrawPolygon(const QPoint* points, int count) override;
    void DrawText(QPoint topLeft, const QString& text) override;
    QSize MeasureText(const ChartFont& font, const QString& text) const override;
    void BeginOffscreen(const ChartRect& rect) override;
    void EndOffscreen() override;

    static QPen ToQPen(const ChartPen& pen);
    static QBrush ToQBrush(const ChartBrush& brush);

protected:
    ChartRect DeviceRect() const override;

private:
    // The painter that drawing goes to now, with the current state applied;
    // null when there is nothing to draw on.
    QPainter* Prepared();

    std::unique_ptr<QPainter> m_ownPainter;
    QPainter* m_target;
    QImage m_offscreenImage;
    std::unique_ptr<QPainter> m_offscreenPainter;
    ChartRect m_offscreenRect;
};
