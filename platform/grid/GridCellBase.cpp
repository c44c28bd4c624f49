/*
 * Resolves the colours and font a cell leaves unset and paints its standard look: background
 * first, then the image, then the text in the room that is left. Each lookup tries the cell's own
 * value, then the grid's default cell, then a fallback. The mouse handlers are empty here, for
 * derived cells to fill.
 */
#include "platform/grid/GridCellBase.h"

#include "platform/grid/GridCtrl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace tw::grid {

QColor GridCellBase::effectiveTextColour() const
{
    if (m_textColour.isValid())
        return m_textColour;
    if (m_grid)
        return m_grid->defaultCell().textColour();
    return QColor(Qt::black);
}

QColor GridCellBase::effectiveBackColour() const
{
    if (m_backColour.isValid())
        return m_backColour;
    // This test comes before the default cell's colour, which would otherwise cover the button
    // colour of headings.
    if (isFixed())
        return QApplication::palette().color(QPalette::Button);
    if (m_grid)
        return m_grid->defaultCell().backColour();
    return QColor(Qt::white);
}

QFont GridCellBase::effectiveFont() const
{
    if (m_font)
        return *m_font;
    if (m_grid && m_grid->defaultCell().font())
        return *m_grid->defaultCell().font();
    return QApplication::font();
}

bool GridCellBase::draw(QPainter& painter, int, int, const QRect& rect, bool eraseBackground)
{
    painter.save();
    if (eraseBackground)
        drawBackground(painter, rect);
    QRect inner = rect.adjusted(m_margin, 0, -m_margin, 0);
    if (m_image >= 0 && m_grid && m_image < m_grid->imageList().size()) {
        const QPixmap& picture = m_grid->imageList().at(m_image);
        painter.drawPixmap(inner.left(), inner.top() + (inner.height() - picture.height()) / 2, picture);
        // With a margin of 2 and a picture 16 pixels wide, a cell starting at x 0 has its picture
        // at 2 and its text from 20.
        inner.setLeft(inner.left() + picture.width() + m_margin);
    }
    drawText(painter, inner);
    painter.restore();
    return true;
}

void GridCellBase::drawBackground(QPainter& painter, const QRect& rect) const
{
    // Fixed cells do not take the highlight. drawText repeats this test, and the two must agree
    // for the text to stay readable on its background.
    const bool selected = (m_state & StateSelected) && !isFixed();
    painter.fillRect(rect, selected ? QApplication::palette().color(QPalette::Highlight) : effectiveBackColour());
    if (isFixed()) {
        // Fixed cells look raised, as column headings do.
        painter.setPen(QApplication::palette().color(QPalette::Light));
        painter.drawLine(rect.topLeft(), rect.topRight());
        painter.drawLine(rect.topLeft(), rect.bottomLeft());
        painter.setPen(QApplication::palette().color(QPalette::Dark));
        painter.drawLine(rect.bottomLeft(), rect.bottomRight());
        painter.drawLine(rect.topRight(), rect.bottomRight());
    }
}

void GridCellBase::drawText(QPainter& painter, const QRect& rect) const
{
    if (m_text.isEmpty())
        return;
    const bool selected = (m_state & StateSelected) && !isFixed();
    painter.setFont(effectiveFont());
    painter.setPen(selected ? QApplication::palette().color(QPalette::HighlightedText) : effectiveTextColour());
    // The ellipsis bit is the cell's own and no Qt flag, so it is masked out before Qt sees the
    // format.
    const int flags = m_format & ~kEllipsis;
    QString shown = m_text;
    if ((m_format & kEllipsis) && !(m_format & Qt::TextWordWrap))
        shown = QFontMetrics(painter.font()).elidedText(m_text, Qt::ElideRight, rect.width());
    painter.drawText(rect, flags, shown);
}

void GridCellBase::onClickDown(const QPoint&)
{
}

void GridCellBase::onClick(const QPoint&)
{
}

void GridCellBase::onDblClick(const QPoint&)
{
}

void GridCellBase::onMouseLeave()
{
}

}
