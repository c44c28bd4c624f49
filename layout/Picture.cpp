#include "layout/Picture.h"

#include "common/BitmapFile.h"
#include "platform/text/RegularFile.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

bool CPicture::LoadFromFile(const QString& path)
{
    Clear();
    // A FIFO or a device named as a picture would block the window or read
    // without end: only regular files of a sane size are opened.
    const std::optional<QByteArray> bytes = tw::text::readRegularFile(path, kMaxFileBytes, nullptr);
    return bytes && LoadFromBuffer(*bytes);
}

bool CPicture::LoadFromBuffer(const QByteArray& bytes)
{
    Clear();
    if (bytes.isEmpty())
        return false;
    // Bitmap files go through the common reader, which refuses a damaged one
    // where the toolkit's would show stray pixels.
    if (bytes.startsWith("BM"))
        return SetImage(CBitmapFile::DecodeFile(bytes));
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMegabytes);
    reader.setAutoTransform(false);
    return SetImage(reader.read());
}

bool CPicture::SetImage(const QImage& image)
{
    m_image = image;
    return IsLoaded();
}

bool CPicture::Render(QPainter& painter, int x, int y, int width, int height) const
{
    if (width <= 0 || height <= 0)
        return false;
    painter.drawImage(QRect(x, y, width, height), m_image);
    return true;
}

bool CPicture::RenderIfLoaded(QPainter& painter, int x, int y, int width, int height) const
{
    return IsLoaded() && Render(painter, x, y, width, height);
}
