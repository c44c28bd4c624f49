#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPaintDevice;
class QPainter;

// Small drawing helpers of the layout, the hover window and the printouts.

// A circle outline with the painter's pen.
void DrawCircle(QPainter& painter, const QPoint& centre, int radius);
void DrawLine(QPainter& painter, const QPoint& from, const QPoint& to);

// The text centred on x, its top at y (or centred on y), over a box 10
// units wider than the text: white, or with `lightenBackground` on a device
// of more than 256 colours a lightened copy of what lies beneath. Returns
// the box drawn.
QRect DrawTextLabel(QPainter& painter, int x, int y, const QString& text, bool centreVertically,
                    bool lightenBackground);

// The text four times in the halo colour, one unit left, right, up and down,
// then once at (x, y) in the text colour; the painter's pen is restored.
void DrawHaloText(QPainter& painter, int x, int y, const QString& text, const QColor& textColour,
                  const QColor& haloColour);

// A size in millimetres in the device's units (its pixels).
QSize MillimetresToDeviceUnits(const QPaintDevice& device, const QSizeF& millimetres);
// The device's physical page size in its own units.
QSize GetPageSizeDeviceUnits(const QPaintDevice& device);
