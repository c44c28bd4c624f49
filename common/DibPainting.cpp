#include "common/DibPainting.h"

#include <QPainter>

QByteArray BitmapToDib(const QImage& picture, QSize* size)
{
    if (size)
        *size = picture.size();
    CDibData dib;
    if (!dib.CreateFromImage(picture))
        return QByteArray();
    return dib.Detach();
}

void PaintDib(QPainter& painter, const CDibData& dib, int x, int y)
{
    const QImage image = dib.ToImage();
    if (!image.isNull())
        painter.drawImage(x, y, image);
}

void PaintDibTransparent(QPainter& painter, const CDibData& dib, int x, int y)
{
    if (dib.GetBitCount() > 8)
        return;
    const QColor key = painter.background().color();
    QImage image = dib.ToImage().convertToFormat(QImage::Format_ARGB32);
    for (int row = 0; row < image.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            if (qRed(line[column]) == key.red() && qGreen(line[column]) == key.green() &&
                qBlue(line[column]) == key.blue())
                line[column] = qRgba(0, 0, 0, 0);
        }
    }
    painter.drawImage(x, y, image);
}

void DrawTransparentBitmap(QPainter& painter, const QImage& picture, int x, int y, const QColor& key)
{
    QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb keyRgb = key.rgb() & RGB_MASK;
    for (int row = 0; row < masked.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(masked.scanLine(row));
        for (int column = 0; column < masked.width(); ++column) {
            if ((line[column] & RGB_MASK) == keyRgb)
                line[column] = qRgba(0, 0, 0, 0);
        }
    }
    painter.drawImage(x, y, masked);
}
