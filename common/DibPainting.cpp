/*
 * Packs pictures into DIB bytes and paints DIBs or plain pictures, with one colour left clear if
 * wanted. An indexed DIB gets its transparency by changing colour-table entries, while a plain
 * picture is copied and tested pixel by pixel. Both compare red, green and blue only, with alpha
 * masked off.
 */
#include "common/DibPainting.h"

#include <QPainter>

QByteArray BitmapToDib(const QImage& picture, QSize* size)
{
    // Set before the conversion, so the caller gets the size even when the result is empty.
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

bool StretchDibTransparent(QPainter& painter, const QRect& destination, const QRect& source, const CDibData& dib)
{
    if (dib.GetBitCount() > 8)
        return false;
    QImage section = dib.MakeDibSection();
    if (section.isNull())
        return false;
    // The key is looked for in the table, not in the pixels: every entry of
    // the key colour turns clear, whichever pixels use it.
    const QRgb key = painter.background().color().rgb() & RGB_MASK;
    QList<QRgb> table = section.colorTable();
    for (QRgb& entry : table) {
        if ((entry & RGB_MASK) == key)
            entry = qRgba(0, 0, 0, 0);
    }
    // colorTable() returned a copy, so the cleared entries take effect only once it is set back.
    section.setColorTable(table);
    painter.save();
    // Smoothing would blend cleared pixels with their neighbours and blur the edge of the key
    // colour.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(destination, section, source);
    painter.restore();
    return true;
}

void PaintDibTransparent(QPainter& painter, const CDibData& dib, int x, int y)
{
    const QSize size(dib.GetWidth(), dib.GetHeight());
    StretchDibTransparent(painter, QRect(QPoint(x, y), size), QRect(QPoint(0, 0), size), dib);
}

void DrawTransparentBitmap(QPainter& painter, const QImage& picture, int x, int y, const QColor& key)
{
    // The copy needs an alpha channel to hold cleared pixels, and it keeps the caller's picture
    // unchanged.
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
