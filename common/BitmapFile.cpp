#include "common/BitmapFile.h"

#include "platform/text/FileLookup.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPainter>

bool CBitmapFile::Load(const QString& path)
{
    m_image = QImage();
    const QString found = tw::text::resolvePathIgnoringCase(path);
    QFile file(found.isEmpty() ? path : found);
    if (!file.open(QIODevice::ReadOnly)) {
        m_image = MissingPicture();
        return false;
    }
    m_path = CFilePath(file.fileName(), CFilePath::splitPath);
    const QByteArray bytes = file.readAll();
    // The file header must carry the bitmap signature "BM".
    if (bytes.size() < 14 || !bytes.startsWith("BM"))
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "bmp");
    QImage image = reader.read();
    if (image.isNull())
        return false;
    m_image = std::move(image);
    return true;
}

QImage CBitmapFile::MissingPicture()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(QColor(192, 192, 192));
    QPainter painter(&picture);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(0, 0, 63, 63);
    painter.drawLine(0, 0, 63, 63);
    painter.drawLine(0, 63, 63, 0);
    return picture;
}
