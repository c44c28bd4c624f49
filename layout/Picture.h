#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

class QPainter;

// A picture read from a BMP, JPEG or GIF file (or pasted), decoded once and
// drawn stretched into any rectangle of any paint device. The layout draws
// its background picture through it on screen and on paper.
//
// Its size is its pixel count: the file's own resolution and the screen's
// pixel ratio are ignored, so a map scaled by the layout's percentages
// lines up with the loggers on every machine and on paper.
class CPicture
{
public:
    // Files larger than this are refused unread: a background path comes
    // from a job or topography file, and must not make the program read a
    // huge file or block on a device.
    static constexpr qint64 kMaxFileBytes = 64 * 1024 * 1024;
    // Decoded pictures larger than this (in megabytes) are refused.
    static constexpr int kAllocationLimitMegabytes = 256;

    CPicture() = default;
    virtual ~CPicture() = default;

    // Drops any picture held, then loads the file; false (nothing held)
    // when it is not a regular readable file within the size limit, is
    // empty, or does not decode.
    bool LoadFromFile(const QString& path);
    bool LoadFromBuffer(const QByteArray& bytes);
    // Holds a picture made elsewhere (a pasted one); false for a null image.
    bool SetImage(const QImage& image);
    void Clear() { m_image = QImage(); }

    bool IsLoaded() const { return !m_image.isNull(); }
    // (0, 0) when nothing is held.
    QSize GetSizeInPixels() const { return m_image.size(); }
    const QImage& GetImage() const { return m_image; }

    bool Render(QPainter& painter, int x, int y, int width, int height) const;
    // False when nothing is held.
    bool RenderIfLoaded(QPainter& painter, int x, int y, int width, int height) const;

private:
    QImage m_image;
};
