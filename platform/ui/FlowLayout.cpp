/*
 * Wraps items onto lines with one routine, LayOut(), which either moves them or only adds up the
 * height they would take. heightForWidth() runs it dry and setGeometry() runs it for real, so the
 * height promised to a parent and the placement follow the same line breaks. Both read the size
 * hints anew each time, and Gap() supplies the space between items as well as between lines. Empty
 * items count in no measurement.
 */
#include "platform/ui/FlowLayout.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace tw::ui {

FlowLayout::FlowLayout(QWidget* parent)
    : QLayout(parent)
{
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items: each is taken off the list before it is deleted, and takeAt()
    // ends the loop by giving null once none is left.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { m_items.append(item); }

int FlowLayout::count() const { return int(m_items.size()); }

QLayoutItem* FlowLayout::itemAt(int index) const
{
    // Null past the end is how Qt's own walks over a layout find where to stop.
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    // Drops what the parent layouts have cached of the size, which no longer holds without this
    // item.
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const { return {}; }

bool FlowLayout::hasHeightForWidth() const { return true; }

// The height of 0 does no harm, as LayOut() reads only the left, top and width of its area.
int FlowLayout::heightForWidth(int width) const { return LayOut(QRect(0, 0, width, 0), false); }

QSize FlowLayout::sizeHint() const
{
    QSize size(0, 0);
    int shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        size.rwidth() += hint.width();
        size.setHeight(std::max(size.height(), hint.height()));
        ++shown;
    }
    // One gap fewer than shown items: widths of 80, 60 and 40 with a gap of 6 make 180 + 12 = 192.
    // With none shown, the count is held at 0 instead of -1.
    size.rwidth() += std::max(shown - 1, 0) * Gap();
    const QMargins margins = contentsMargins();
    return size.grownBy(margins);
}

QSize FlowLayout::minimumSize() const
{
    QSize size(0, 0);
    for (const QLayoutItem* item : m_items) {
        if (!item->isEmpty())
            size = size.expandedTo(item->sizeHint());
    }
    return size.grownBy(contentsMargins());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    LayOut(rect, true);
}

int FlowLayout::Gap() const
{
    if (spacing() >= 0)
        return spacing();
    const QWidget* parent = parentWidget();
    const QStyle* style = parent ? parent->style() : QApplication::style();
    // A style may answer with a negative number when it has no single spacing to give; that
    // becomes no gap.
    return std::max(style->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, Qt::Horizontal, nullptr,
                                         parent),
                    0);
}

int FlowLayout::LayOut(const QRect& rect, bool place) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int gap = Gap();
    int top = area.top();
    QList<QLayoutItem*> line;
    int lineWidth = 0;
    int lineHeight = 0;
    // Items are placed only when their line is complete, since centring needs the height of the
    // highest one.
    const auto endLine = [&] {
        int left = area.left();
        for (QLayoutItem* item : line) {
            // An item wider than the whole line gets the line's width.
            const QSize hint(std::min(item->sizeHint().width(), std::max(area.width(), 0)), item->sizeHint().height());
            if (place)
                item->setGeometry(QRect(QPoint(left, top + (lineHeight - hint.height()) / 2), hint));
            left += hint.width() + gap;
        }
        if (!line.isEmpty())
            top += lineHeight + gap;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        // In an area 200 wide with a gap of 6, items of 80 and 80 fill 166; a third of 50 would
        // reach 222 and so starts a new line. The first item of a line is taken whatever its
        // width, so no empty line arises.
        if (!line.isEmpty() && lineWidth + gap + hint.width() > area.width())
            endLine();
        lineWidth += (line.isEmpty() ? 0 : gap) + hint.width();
        lineHeight = std::max(lineHeight, hint.height());
        line.append(item);
    }
    // The loop leaves the last line unplaced. Two lines of 24 with a gap of 6 bring top to 60, of
    // which 54 is used.
    endLine();
    // The last line's gap is no part of the height.
    const int used = top > area.top() ? top - gap - area.top() : 0;
    return used + contentsMargins().top() + contentsMargins().bottom();
}

}
