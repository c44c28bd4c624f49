#include "common/BitmapFile.h"

#include "common/DibData.h"
#include "platform/text/FileLookup.h"
#include "platform/text/RegularFile.h"

#include <QPainter>

bool CBitmapFile::Load(const QString& path)
{
    m_image = QImage();
    const QString found = tw::text::resolvePathIgnoringCase(path);
    const QString name = found.isEmpty() ? path : found;
    const std::optional<QByteArray> bytes = tw::text::readRegularFile(name, kMaxFileSize, nullptr);
    if (!bytes) {
        m_image = MissingPicture();
        return false;
    }
    m_path = CFilePath(name, CFilePath::splitPath);
    m_image = DecodeFile(*bytes);
    return !m_image.isNull();
}

QImage CBitmapFile::DecodeFile(const QByteArray& bytes)
{
    // Our own reading refuses a file whose pixels are cut short or whose
    // coded pixels run outside the picture, where a lenient reader would
    // show whatever memory held.
    CDibData dib;
    if (!dib.Attach(CDibData::PackedDibOfFile(bytes)))
        return QImage();
    return dib.ToImage();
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
