/*
 * Computes window rectangles from an area and a count alone, as a grid of columns or as a diagonal
 * cascade. Both functions give no places for an empty area or a count below one, and otherwise one
 * for each window.
 */
#include "app/TileLayout.h"

#include <algorithm>
#include <cmath>

QList<QRect> TileRects(const QRect& area, int count)
{
    QList<QRect> places;
    if (count <= 0 || area.isEmpty())
        return places;
    const int columns = int(std::ceil(std::sqrt(double(count))));
    // Rounded up: 7 windows give 3 columns of up to 3 rows, filled 3, 3 and 1.
    const int fullRows = (count + columns - 1) / columns;
    for (int column = 0; column < columns; ++column) {
        // Multiplying before dividing spreads the rounding and leaves no gaps: a width of 100
        // splits at 33 and 66.
        const int left = area.left() + area.width() * column / columns;
        const int right = area.left() + area.width() * (column + 1) / columns;
        // The windows not yet placed, shared by the columns still to come.
        const int remaining = count - int(places.size());
        const int rows = column == columns - 1 ? remaining : std::min(fullRows, remaining);
        for (int row = 0; row < rows; ++row) {
            const int top = area.top() + area.height() * row / rows;
            const int bottom = area.top() + area.height() * (row + 1) / rows;
            // QRect includes its bottom right corner, hence the 1 taken off.
            places.append(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
        }
    }
    return places;
}

QList<QRect> CascadeRects(const QRect& area, int count, int step)
{
    QList<QRect> places;
    if (count <= 0 || area.isEmpty())
        return places;
    step = std::max(1, step);
    // For 800 x 600 and a step of 30 this is 600 / 2 / 30 + 1 = 11 places.
    const int longestRun = std::min(area.width(), area.height()) / 2 / step + 1;
    const int run = std::min(count, longestRun);
    const QSize size(area.width() - (run - 1) * step, area.height() - (run - 1) * step);
    for (int index = 0; index < count; ++index) {
        const int offset = (index % run) * step;
        places.append(QRect(area.topLeft() + QPoint(offset, offset), size));
    }
    return places;
}
