#pragma once

#include "common/DibData.h"

#include <QColor>
#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;

// Device-independent bitmaps on a painter: made from a picture, painted at
// their own size, and painted with one colour left transparent.

// A packed DIB of the picture, with 1, 4, 8 or 24 bits per pixel as its
// colours need; empty for a null picture. `size` gets width and height.
QByteArray BitmapToDib(const QImage& picture, QSize* size = nullptr);

// Paints the DIB at its own size with its top-left corner at (x, y).
void PaintDib(QPainter& painter, const CDibData& dib, int x, int y);

// Stretches the `source` part of the DIB (in its pixels, row 0 the top line)
// over `destination`, pixel for pixel without smoothing, leaving what lies
// beneath wherever the picture's colour-table entry equals the painter's
// background colour. Only DIBs with a colour table (1, 4 or 8 bits per pixel)
// are drawn so: false, and nothing drawn, for others or unreadable pixels.
bool StretchDibTransparent(QPainter& painter, const QRect& destination, const QRect& source, const CDibData& dib);

// StretchDibTransparent of the whole DIB at its own size at (x, y).
void PaintDibTransparent(QPainter& painter, const CDibData& dib, int x, int y);

// Paints the picture at its own size with every pixel of the key colour
// left transparent.
void DrawTransparentBitmap(QPainter& painter, const QImage& picture, int x, int y, const QColor& key);
