/*
 * Paints a palette colour as a short horizontal tube: four ever thinner lines on a white cell,
 * each in the next shade of the colour.
 */
#include "layout/ui/PipeColoursGridCellBase.h"

#include "common/PaletteColour.h"

#include <QPainter>

bool CPipeColoursGridCellBase::draw(QPainter& painter, int, int, const QRect& rect, bool)
{
    // Four lines one over the other, widest and darkest first: a tube.
    constexpr int kInset = 7;
    constexpr int kWidths[4] = {7, 5, 3, 1};
    const std::array<RgbColour, 5> shades = ComputeColourShades(m_colourIndex);
    painter.save();
    painter.fillRect(rect, Qt::white);
    const int y = rect.top() + rect.height() / 2;
    for (int line = 0; line < 4; ++line) {
        const RgbColour& shade = shades[std::size_t(line) + 1];
        painter.setPen(QPen(QColor(shade.red, shade.green, shade.blue), kWidths[line], Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(rect.left() + kInset, y, rect.left() + rect.width() - kInset, y);
    }
    painter.restore();
    return true;
}
