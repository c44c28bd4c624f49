#include "charts/ChartPalette.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<QRgb, 16> kPalette = {
    qRgb(0, 0, 0),       qRgb(0, 0, 128),     qRgb(0, 128, 0),     qRgb(0, 128, 128),
    qRgb(128, 0, 0),     qRgb(128, 0, 128),   qRgb(128, 128, 0),   qRgb(192, 192, 192),
    qRgb(128, 128, 128), qRgb(0, 0, 255),     qRgb(0, 255, 0),     qRgb(0, 255, 255),
    qRgb(255, 0, 0),     qRgb(255, 0, 255),   qRgb(255, 255, 0),   qRgb(255, 255, 255),
};

// An index that no setting should hold still draws, in a neutral light grey.
constexpr QRgb kOutsidePalette = qRgb(224, 224, 224);

int LightenChannel(int channel, int factor)
{
    return std::min(255, channel + (255 - channel) / factor);
}

}

QRgb PaletteIndexToRgb(int index)
{
    if (index < 0 || index >= static_cast<int>(kPalette.size()))
        return kOutsidePalette;
    return kPalette[static_cast<size_t>(index)];
}

QColor PaletteIndexToColor(int index)
{
    return QColor(PaletteIndexToRgb(index));
}

QRgb LightenColor(QRgb colour, int factor)
{
    // A factor below 1 would divide by zero or darken; such a colour is left as it is.
    if (factor < 1)
        return colour;
    return qRgb(LightenChannel(qRed(colour), factor), LightenChannel(qGreen(colour), factor),
                LightenChannel(qBlue(colour), factor));
}

QRgb LightenPaletteColor(int index, int factor)
{
    return LightenColor(PaletteIndexToRgb(index), factor);
}

bool IntersectRects(const ChartRect& a, const ChartRect& b, ChartRect& out)
{
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.right >= out.left && out.bottom >= out.top;
}
