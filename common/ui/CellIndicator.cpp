/*
 * Draws a row of cells, filled from the left, inside a sunken frame with an optional text on top.
 * FillCells colours cells and asks Qt to repaint just those when it can; paintEvent then draws
 * either from m_painted on or everything. m_filled tells how far filling has come and m_painted
 * how far drawing has, and Reset sets both back to 0.
 */
#include "common/ui/CellIndicator.h"

#include "common/PaletteColour.h"

#include <QPaintEvent>
#include <QPainter>

namespace {

QColor paletteColour(int index)
{
    const RgbColour colour = GetPaletteColour(index);
    return QColor(colour.red, colour.green, colour.blue);
}

}

CCellIndicator::CCellIndicator(QWidget* parent) : QWidget(parent), m_cells(1, kEmptyColour)
{
}

int CCellIndicator::GetCellColour(int cell) const
{
    return cell >= 0 && cell < GetCellCount() ? m_cells[static_cast<size_t>(cell)] : -1;
}

void CCellIndicator::Reset(int cells, const QString& text)
{
    // At least one cell, because cellRect divides by the count.
    m_cells.assign(static_cast<size_t>(std::max(cells, 1)), kEmptyColour);
    m_text = text;
    m_filled = 0;
    m_painted = 0;
    m_incremental = false;
    update();
}

void CCellIndicator::FillCells(int colourIndex, int upTo, bool fullRepaint, const QString& text)
{
    m_text = text;
    const int cells = GetCellCount();
    if (m_filled >= cells) {
        update();
        return;
    }
    for (int cell = m_filled; cell < std::min(upTo, cells); ++cell)
        m_cells[static_cast<size_t>(cell)] = static_cast<unsigned char>(colourIndex);
    const int from = m_filled;
    m_filled = upTo > cells ? cells - 1 : upTo;
    m_incremental = !fullRepaint;
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    // The text lies across the cells, so with one shown the whole widget is drawn anew.
    if (fullRepaint || !m_text.isEmpty())
        update();
    else if (m_filled > from)
        update(cellRect(from, inside).united(cellRect(m_filled - 1, inside)));
}

QRect CCellIndicator::cellRect(int cell, const QRect& inside) const
{
    // Both edges come from the same division, so neighbours meet without a gap: 98 pixels from 1
    // in 10 cells give cell 0 the span 1 to 10 and cell 1 the span 10 to 20, ends excluded.
    const int cells = GetCellCount();
    const int left = inside.left() + cell * inside.width() / cells;
    const int right = cell == cells - 1 ? inside.right() + 1 : inside.left() + (cell + 1) * inside.width() / cells;
    return QRect(left, inside.top(), right - left, inside.height());
}

void CCellIndicator::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    // Only the newly filled cells were asked for; any other paint (the
    // window uncovered, a full repaint) draws everything.
    const bool incremental = m_incremental && m_painted <= m_filled && event->rect() != rect();
    if (!incremental) {
        // Sunken frame: dark at the top and left, light at the bottom and right.
        painter.setPen(QColor(128, 128, 128));
        painter.drawLine(0, 0, width() - 1, 0);
        painter.drawLine(0, 0, 0, height() - 1);
        painter.setPen(Qt::white);
        painter.drawLine(0, height() - 1, width() - 1, height() - 1);
        painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
        painter.fillRect(inside, paletteColour(kEmptyColour));
        m_painted = 0;
    }
    const int last = std::min(std::max(m_filled, 0), GetCellCount());
    // Goes on from the last paint, not the last FillCells, since Qt may join several updates into
    // one paint.
    int cell = incremental ? m_painted : 0;
    // A run of cells of one colour is filled in one go.
    while (cell < (incremental ? last : GetCellCount())) {
        int end = cell + 1;
        while (end < GetCellCount() && m_cells[static_cast<size_t>(end)] == m_cells[static_cast<size_t>(cell)])
            ++end;
        painter.fillRect(cellRect(cell, inside).united(cellRect(end - 1, inside)),
                         paletteColour(m_cells[static_cast<size_t>(cell)]));
        cell = end;
    }
    if (!m_text.isEmpty()) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(14);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect().translated(0, 1), Qt::AlignCenter, m_text);
    }
    m_painted = last;
    // Cleared so that a paint FillCells did not ask for draws everything.
    m_incremental = false;
}
