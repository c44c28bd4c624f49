/*
 * Draws outlines, lines and captions on a painter and converts millimetres to device units. Label
 * boxes are measured with the painter's current font and then filled before the text goes on top.
 * The page size goes through the same conversion as other sizes.
 */
#include "common/DrawingFunctions.h"

#include <QFontMetrics>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>

namespace {

constexpr double kMillimetresPerInch = 25.4;

// The share by which the lightened label background moves towards white.
constexpr double kLightening = 0.6;

QImage lightened(const QImage& beneath)
{
    QImage result = beneath.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            // Truncates towards zero: 101 gains 92 (154 * 0.6 = 92.4) and becomes 193, while 255
            // stays 255.
            auto lift = [](int component) { return component + static_cast<int>((255 - component) * kLightening); };
            line[x] = qRgb(lift(qRed(line[x])), lift(qGreen(line[x])), lift(qBlue(line[x])));
        }
    }
    return result;
}

}

void DrawCircle(QPainter& painter, const QPoint& centre, int radius)
{
    painter.save();
    // With a brush left set, drawEllipse would fill the circle and cover what lies inside.
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, radius, radius);
    painter.restore();
}

void DrawLine(QPainter& painter, const QPoint& from, const QPoint& to)
{
    painter.drawLine(from, to);
}

QRect DrawTextLabel(QPainter& painter, int x, int y, const QString& text, bool centreVertically,
                    bool lightenBackground)
{
    // Measured for the painter's own device, since the same font takes more units on a finer
    // printer.
    const QFontMetrics metrics(painter.font(), painter.device());
    const int width = metrics.horizontalAdvance(text);
    const int height = metrics.height();
    const int top = centreVertically ? y - height / 2 : y;
    // The 5 units on each side make the margin: a text 40 wide at x = 100 gives a box from 75, 50
    // wide.
    const QRect box(x - width / 2 - 5, top, width + 10, height);

    // The lightened copy needs a picture of what lies beneath and more than
    // 256 colours; anything else gets a white box.
    auto* beneath = dynamic_cast<QImage*>(painter.device());
    // The box is used as pixel coordinates in the image, which holds only while the painter has no
    // scaling or offset.
    const bool canLighten = lightenBackground && beneath && beneath->depth() > 8 && painter.transform().isIdentity();
    if (canLighten)
        painter.drawImage(box.topLeft(), lightened(beneath->copy(box)));
    else
        painter.fillRect(box, Qt::white);
    painter.save();
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
    return box;
}

void DrawHaloText(QPainter& painter, int x, int y, const QString& text, const QColor& textColour,
                  const QColor& haloColour)
{
    const QPen previous = painter.pen();
    painter.setPen(haloColour);
    for (const QPoint offset : {QPoint(0, -1), QPoint(0, 1), QPoint(-1, 0), QPoint(1, 0)})
        painter.drawText(QPoint(x, y) + offset, text);
    // The text colour goes last, so that it covers the halo copies where they overlap. Here y is
    // the baseline, not the top as in DrawTextLabel.
    painter.setPen(textColour);
    painter.drawText(QPoint(x, y), text);
    painter.setPen(previous);
}

QSize MillimetresToDeviceUnits(const QPaintDevice& device, const QSizeF& millimetres)
{
    // Each axis uses its own resolution: 210 mm at 96 dots per inch gives 793.7, rounded to 794.
    return QSize(qRound(millimetres.width() * device.logicalDpiX() / kMillimetresPerInch),
                 qRound(millimetres.height() * device.logicalDpiY() / kMillimetresPerInch));
}

QSize GetPageSizeDeviceUnits(const QPaintDevice& device)
{
    return MillimetresToDeviceUnits(device, QSizeF(device.widthMM(), device.heightMM()));
}
