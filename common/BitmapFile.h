#pragma once

#include "common/FilePath.h"

#include <QImage>
#include <QString>

// A Windows bitmap (.bmp) file loaded for showing, such as a pipe layout's
// background picture; it remembers the file it came from.
class CBitmapFile
{
public:
    // The largest picture the suite paints (the toolkit's limit of 256 MB
    // of pixels) comes in a file well below this; a larger one is not read.
    static constexpr qint64 kMaxFileSize = 256 * 1024 * 1024;
    CBitmapFile() = default;

    // Loads the file (its name found whatever its case). A file that cannot
    // be opened gives the program's stand-in picture and false; a file that
    // is not a whole bitmap (no "BM" signature, a header of no known size,
    // pixels cut short, coded pixels that run outside the picture) leaves
    // the object empty and gives false.
    bool Load(const QString& path);

    int GetWidth() const { return m_image.width(); }
    int GetHeight() const { return m_image.height(); }
    bool IsEmpty() const { return m_image.isNull(); }
    const QImage& GetImage() const { return m_image; }
    const CFilePath& GetPath() const { return m_path; }

    // The picture of a .bmp file's bytes; null when they are not a whole
    // bitmap (as for Load).
    static QImage DecodeFile(const QByteArray& bytes);

    // What a missing picture shows: a small framed grey square with a cross.
    static QImage MissingPicture();

private:
    QImage m_image;
    CFilePath m_path;
};
