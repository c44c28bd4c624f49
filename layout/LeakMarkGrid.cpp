/*
 * Answers whether a box meets a mark by looking into the grid cells that the box's bounds reach.
 * The constructor files each mark's index under every cell its bounds touch; Covers walks the
 * box's cells and stops at the first hit. Marks and bounds are parallel lists that stay unchanged
 * after construction, which keeps the filed indices valid.
 */
#include "layout/LeakMarkGrid.h"

#include <algorithm>

CLeakMarkGrid::CLeakMarkGrid(QList<QPolygon> marks) : m_marks(std::move(marks))
{
    m_bounds.reserve(m_marks.size());
    for (int mark = 0; mark < m_marks.size(); ++mark) {
        const QRect bounds = m_marks[mark].boundingRect();
        m_bounds << bounds;
        for (int row = CellOf(bounds.top()); row <= CellOf(bounds.bottom()); ++row) {
            for (int column = CellOf(bounds.left()); column <= CellOf(bounds.right()); ++column)
                m_cells[CellKey(column, row)] << mark;
        }
    }
}

bool CLeakMarkGrid::Covers(const QPolygon& box) const
{
    const QRect bounds = box.boundingRect();
    const int left = CellOf(bounds.left());
    const int top = CellOf(bounds.top());
    const int right = CellOf(bounds.right());
    const int bottom = CellOf(bounds.bottom());
    const qint64 columns = qint64(right) - left + 1;
    const qint64 rows = qint64(bottom) - top + 1;
    // A box wider than the marks are many is cheaper tested against each.
    if (columns * rows > m_marks.size()) {
        for (int mark = 0; mark < m_marks.size(); ++mark) {
            if (Touches(mark, box, bounds))
                return true;
        }
        return false;
    }
    for (int row = top; row <= bottom; ++row) {
        for (int column = left; column <= right; ++column) {
            const auto cell = m_cells.constFind(CellKey(column, row));
            if (cell == m_cells.cend())
                continue;
            for (const int mark : *cell) {
                // A mark filed in several of the box's cells is tested in
                // the first of them only.
                const QRect& markBounds = m_bounds[mark];
                // With the box in columns 2 to 4 and a mark in columns 1 to 3, the mark is found
                // in columns 2 and 3 but tested in column 2, the larger of the two left ends.
                const bool first = column == std::max(left, CellOf(markBounds.left()))
                                   && row == std::max(top, CellOf(markBounds.top()));
                if (first && Touches(mark, box, bounds))
                    return true;
            }
        }
    }
    return false;
}

// With cells of 32, 0 to 31 give cell 0, -32 to -1 give -1 and -33 gives -2.
int CLeakMarkGrid::CellOf(int coordinate)
{
    // Rounded down, so that the cells on both sides of 0 are as wide.
    return coordinate >= 0 ? coordinate / kCellSize : -1 - (-1 - coordinate) / kCellSize;
}

quint64 CLeakMarkGrid::CellKey(int column, int row)
{
    // The row goes through quint32 so that a negative one fills just the low half and leaves the
    // column bits alone.
    return (quint64(quint32(column)) << 32) | quint32(row);
}

bool CLeakMarkGrid::Touches(int mark, const QPolygon& box, const QRect& bounds) const
{
    // The cheap rectangle test comes first and spares the polygon test for marks apart from the
    // box.
    return m_bounds[mark].intersects(bounds) && box.intersects(m_marks[mark]);
}
