#pragma once

#include <QHash>
#include <QList>
#include <QPolygon>
#include <QRect>

// The leak marks of one drawing, filed by the square cells of the layout
// that their bounds touch, so that a label looking for a clear place is
// tested only against the marks near it: a drawing of thousands of marks
// would otherwise test every mark at every step of every label's slide.
// Two shapes whose bounds are apart cannot touch, so the answer is the one
// a test against every mark gives.
class CLeakMarkGrid
{
public:
    explicit CLeakMarkGrid(QList<QPolygon> marks);

    // Whether `box` touches or overlaps any of the marks.
    bool Covers(const QPolygon& box) const;

private:
    // Layout units; a mark's wedges span at most 50 units.
    static constexpr int kCellSize = 32;

    static int CellOf(int coordinate);
    static quint64 CellKey(int column, int row);
    bool Touches(int mark, const QPolygon& box, const QRect& bounds) const;

    QList<QPolygon> m_marks;
    QList<QRect> m_bounds;
    QHash<quint64, QList<int>> m_cells;
};
