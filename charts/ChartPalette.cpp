/*
 * Turns palette indexes into Qt colours, lightens colours towards white and intersects rectangles,
 * keeping no state of its own.
 */
#include "charts/ChartPalette.h"

#include "common/PaletteColour.h"

#include <algorithm>

namespace {

int LightenChannel(int channel, int factor)
{
    // The division truncates: channel 100 with factor 2 gives 100 + 155 / 2 = 177. Factor 1 gives
    // 255 for any channel, which is white.
    return std::min(255, channel + (255 - channel) / factor);
}

}

QRgb PaletteIndexToRgb(int index)
{
    const RgbColour colour = GetPaletteColour(index);
    return qRgb(colour.red, colour.green, colour.blue);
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
    // All four edges are written even when the result is false. Each edge is read only for its own
    // output, so out may be a or b itself.
    out.left = std::max(a.left, b.left);
    out.top = std::max(a.top, b.top);
    out.right = std::min(a.right, b.right);
    out.bottom = std::min(a.bottom, b.bottom);
    return out.right >= out.left && out.bottom >= out.top;
}
