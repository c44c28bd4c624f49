#pragma once

#include <QByteArray>
#include <QList>
#include <QPoint>

#include <array>
#include <memory>

// A text placed on the pipe layout.
struct TextComment
{
    qint32 x = 0; // layout position of the text
    qint32 y = 0;
    QByteArray text;         // Windows-1252 bytes
    qint32 orientation = 0;  // 0 horizontal, else the rotation chosen for it
    // Corners of the drawn text and the polygon the layout hit-tests; both
    // are made by the layout drawing and shared by copies. Not saved.
    std::array<QPoint, 4> boxCorners {};
    std::shared_ptr<const QList<QPoint>> hitRegion;
};
