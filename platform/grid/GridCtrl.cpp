/*
 * Shows a model of cell objects in a Qt table view: the delegate has each cell draw itself and
 * then adds the grid lines. The item setters go through changeCell, which alters a cell and tells
 * the model, and the mouse handlers find the cell under the pointer and pass the event to it.
 * Changes to the number of rows or columns end in applyFixedCounts, which brings the model, the
 * hidden row 0 and the heading back in step. For printing, beginPrinting must run first, because
 * printPage reads the plan it stores.
 */
#include "platform/grid/GridCtrl.h"

#include "platform/grid/GridModel.h"

#include <QClipboard>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QPicture>
#include <QPrinter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <numeric>

namespace tw::grid {

namespace {

const QColor kGridLineColour(192, 192, 192);

// Lets each cell draw itself; editing goes through a plain line edit.
class CellDelegate : public QStyledItemDelegate
{
public:
    CellDelegate(GridCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        GridCellBase* cell = m_grid->getCell(index.row(), index.column());
        if (!cell)
            return;
        const bool selected = option.state & QStyle::State_Selected;
        // The view's selection is copied into the cell at each paint, because draw() knows nothing
        // of the view and looks at the cell's state. The other state bits are kept.
        cell->setState(selected ? cell->state() | StateSelected : cell->state() & ~StateSelected);
        cell->draw(*painter, index.row(), index.column(), option.rect, true);
        m_grid->drawGridLines(*painter, option.rect);
    }

private:
    GridCtrl* m_grid;
};

// The first fixed row, kept in view above the scrolling rows: each section
// is drawn by the row's cell.
class HeadingRow : public QHeaderView
{
public:
    explicit HeadingRow(GridCtrl* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        // The heading reads the same cells as the grid does, so text and colours set on row 0 show
        // here without a second copy.
        if (GridCellBase* cell = m_grid->getCell(0, logicalIndex))
            cell->draw(*painter, 0, logicalIndex, rect, true);
    }

private:
    GridCtrl* m_grid;
};

}

// The model, the heading and m_headingHeight must be in place before the counts are set at the
// end, since each of those four calls runs applyFixedCounts, which uses all three.
GridCtrl::GridCtrl(QWidget* parent, int rows, int columns, int fixedRows, int fixedColumns)
    : QTableView(parent), m_model(new GridModel(this))
{
    m_defaultCell.setTextColour(Qt::black);
    m_defaultCell.setBackColour(Qt::white);
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    // The cells' delegate draws the lines, so that one way alone is possible.
    setShowGrid(false);
    setHorizontalHeader(new HeadingRow(this));
    horizontalHeader()->hide();
    m_headingHeight = verticalHeader()->defaultSectionSize();
    // While the heading stands in for row 0, that row is hidden and gets no mouse events of its
    // own, so a click on a section is passed on as a click on row 0.
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (headingFrozen())
            onFixedRowClick(0, column);
    });
    // The view does not paint a hidden row, so a change that begins in row 0 has to repaint the
    // heading instead.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& topLeft) {
        if (topLeft.row() == 0 && headingFrozen())
            horizontalHeader()->viewport()->update();
    });
    verticalHeader()->hide();
    // Without tracking, move events come only while a button is down, and onMouseLeave would not
    // reach a cell the pointer merely passes over.
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setRowCount(rows);
    setColumnCount(columns);
    setFixedRowCount(fixedRows);
    setFixedColumnCount(fixedColumns);
}

GridCtrl::~GridCtrl() = default;

void GridCtrl::setGridLines(GridLines lines)
{
    m_gridLines = lines;
    viewport()->update();
}

void GridCtrl::drawGridLines(QPainter& painter, const QRect& cellRect) const
{
    const bool horizontal = m_gridLines == GridLines::Horizontal || m_gridLines == GridLines::Both;
    const bool vertical = m_gridLines == GridLines::Vertical || m_gridLines == GridLines::Both;
    if (!horizontal && !vertical)
        return;
    painter.save();
    painter.setPen(kGridLineColour);
    // A cell draws its bottom and right edges and leaves the other two to its neighbours, so that
    // lines between cells are not doubled.
    if (horizontal)
        painter.drawLine(cellRect.bottomLeft(), cellRect.bottomRight());
    if (vertical)
        painter.drawLine(cellRect.topRight(), cellRect.bottomRight());
    painter.restore();
}

bool GridCtrl::setRowCount(int rows)
{
    if (rows < 0)
        return false;
    m_model->resize(rows, getColumnCount());
    applyFixedCounts();
    return true;
}

bool GridCtrl::setColumnCount(int columns)
{
    if (columns < 0)
        return false;
    m_model->resize(getRowCount(), columns);
    applyFixedCounts();
    return true;
}

int GridCtrl::getRowCount() const
{
    return m_model->rowCount();
}

int GridCtrl::getColumnCount() const
{
    return m_model->columnCount();
}

bool GridCtrl::setFixedRowCount(int rows)
{
    if (rows < 0)
        return false;
    m_fixedRows = rows;
    // The grid grows to hold its fixed rows: asking for 2 in an empty grid makes 2 rows. Lowering
    // the fixed count takes no rows away.
    if (getRowCount() < rows)
        m_model->resize(rows, getColumnCount());
    applyFixedCounts();
    return true;
}

bool GridCtrl::setFixedColumnCount(int columns)
{
    if (columns < 0)
        return false;
    m_fixedColumns = columns;
    if (getColumnCount() < columns)
        m_model->resize(getRowCount(), columns);
    applyFixedCounts();
    return true;
}

// Must follow each change to the row, column or fixed counts. It walks over all the rows, so one
// setRowCount is cheaper for a bulk fill than many calls of insertRow.
void GridCtrl::applyFixedCounts()
{
    m_model->setFixedCounts(m_fixedRows, m_fixedColumns);
    const bool frozen = headingFrozen();
    // Rows move when rows are inserted or removed; only row 0 is hidden,
    // shown instead in the heading above the rows.
    for (int row = 0; row < getRowCount(); ++row)
        setRowHidden(row, row == 0 && frozen);
    horizontalHeader()->setVisible(frozen);
    horizontalHeader()->setFixedHeight(m_headingHeight);
}

void GridCtrl::setRowHeight(int row, int height)
{
    // The height of row 0 is kept apart from the view's, even while no heading shows, so that
    // applyFixedCounts can give it to the heading whenever that appears.
    if (row == 0) {
        m_headingHeight = height;
        horizontalHeader()->setFixedHeight(height);
    }
    QTableView::setRowHeight(row, height);
}

int GridCtrl::rowHeight(int row) const
{
    // A hidden row has height 0 for QTableView, so a frozen row 0 answers with the heading's
    // height. Print planning and printPage rely on this to leave room for the heading.
    return row == 0 && headingFrozen() ? m_headingHeight : QTableView::rowHeight(row);
}

int GridCtrl::insertRow(const QString& heading, int before)
{
    // A negative place or one past the end appends: in a grid of 5 rows, -1, 5 and 9 all give row
    // 5. The caller must use the returned row, not the one it asked for.
    const int row = before < 0 || before > getRowCount() ? getRowCount() : before;
    m_model->insertRowAt(row);
    applyFixedCounts();
    setItemText(row, 0, heading);
    return row;
}

bool GridCtrl::deleteRow(int row)
{
    if (row < 0 || row >= getRowCount())
        return false;
    m_model->removeRowAt(row);
    applyFixedCounts();
    return true;
}

void GridCtrl::deleteAllItems()
{
    // The fixed counts go to zero too, so a grid filled again afterwards needs setFixedRowCount
    // and setFixedColumnCount once more.
    m_fixedRows = 0;
    m_fixedColumns = 0;
    m_model->resize(0, 0);
    applyFixedCounts();
}

GridCellBase* GridCtrl::getCell(int row, int column) const
{
    return m_model->cell(row, column);
}

GridCellBase* GridCtrl::replaceCell(int row, int column, std::unique_ptr<GridCellBase> cell)
{
    return m_model->replaceCell(row, column, std::move(cell));
}

namespace {

// The shared path of the item setters: look the cell up, apply the change, then tell the model,
// with false when there is no such cell. Code that alters a cell it got from getCell bypasses the
// notice and has to call redrawCell itself.
template <typename Change>
bool changeCell(GridCtrl& grid, GridModel& model, int row, int column, Change change)
{
    GridCellBase* cell = grid.getCell(row, column);
    if (!cell)
        return false;
    change(*cell);
    model.cellChanged(row, column);
    return true;
}

}

bool GridCtrl::setItemText(int row, int column, const QString& text)
{
    return changeCell(*this, *m_model, row, column, [&](GridCellBase& cell) { cell.setText(text); });
}

QString GridCtrl::getItemText(int row, int column) const
{
    const GridCellBase* cell = getCell(row, column);
    return cell ? cell->text() : QString();
}

bool GridCtrl::setItemFgColour(int row, int column, const QColor& colour)
{
    return changeCell(*this, *m_model, row, column, [&](GridCellBase& cell) { cell.setTextColour(colour); });
}

bool GridCtrl::setItemBkColour(int row, int column, const QColor& colour)
{
    return changeCell(*this, *m_model, row, column, [&](GridCellBase& cell) { cell.setBackColour(colour); });
}

bool GridCtrl::setItemData(int row, int column, qintptr data)
{
    return changeCell(*this, *m_model, row, column, [&](GridCellBase& cell) { cell.setData(data); });
}

qintptr GridCtrl::getItemData(int row, int column) const
{
    const GridCellBase* cell = getCell(row, column);
    return cell ? cell->data() : 0;
}

bool GridCtrl::setItemState(int row, int column, unsigned state)
{
    // The fixed states belong to the grid's fixed rows and columns.
    const unsigned fixedBits = StateFixedRow | StateFixedColumn;
    return changeCell(*this, *m_model, row, column, [&](GridCellBase& cell) {
        // Setting 1 (StateReadOnly) on a cell that holds 8 (StateFixedRow) gives 9, and setting 0
        // leaves 8. StateSelected set here lasts until the next paint, where the delegate
        // overwrites it from the view's selection.
        cell.setState((state & ~fixedBits) | (cell.state() & fixedBits));
    });
}

unsigned GridCtrl::getItemState(int row, int column) const
{
    const GridCellBase* cell = getCell(row, column);
    return cell ? cell->state() : StateNone;
}

bool GridCtrl::setItemFormat(int row, int column, int format)
{
    return changeCell(*this, *m_model, row, column, [&](GridCellBase& cell) { cell.setFormat(format); });
}

bool GridCtrl::setItemImage(int row, int column, int image)
{
    return changeCell(*this, *m_model, row, column, [&](GridCellBase& cell) { cell.setImage(image); });
}

bool GridCtrl::setItemFont(int row, int column, const QFont& font)
{
    return changeCell(*this, *m_model, row, column, [&](GridCellBase& cell) { cell.setFont(font); });
}

int GridCtrl::cellTextWidth(int row, int column) const
{
    const GridCellBase* cell = getCell(row, column);
    if (!cell)
        return 0;
    // Measured in the font the cell really draws with. A text 40 pixels wide with a margin of 2
    // needs 40 + 4 + 2 = 46.
    return QFontMetrics(cell->effectiveFont()).horizontalAdvance(cell->text()) + 2 * cell->margin() + 2;
}

void GridCtrl::autoSizeColumn(int column)
{
    int width = 0;
    // Fixed rows are measured as well, so the heading text counts towards the width. A column
    // without text still gets at least 10 pixels, which leaves it visible.
    for (int row = 0; row < getRowCount(); ++row)
        width = std::max(width, cellTextWidth(row, column));
    setColumnWidth(column, std::max(width, 10));
}

void GridCtrl::autoSizeColumns()
{
    for (int column = 0; column < getColumnCount(); ++column)
        autoSizeColumn(column);
}

void GridCtrl::expandColumnsToFit(bool expandFixed)
{
    const int first = expandFixed ? 0 : m_fixedColumns;
    const int count = getColumnCount() - first;
    if (count <= 0)
        return;
    int used = 0;
    for (int column = 0; column < getColumnCount(); ++column)
        used += columnWidth(column);
    const int spare = viewport()->width() - used;
    if (spare <= 0)
        return;
    // The last column takes the remainder, so the columns fill the viewport exactly: 11 spare
    // pixels over 3 columns add 3, 3 and 5. Columns are only widened, since the method returns
    // earlier when nothing is spare.
    for (int column = first; column < getColumnCount(); ++column)
        setColumnWidth(column, columnWidth(column) + spare / count + (column == getColumnCount() - 1 ? spare % count : 0));
}

void GridCtrl::expandLastColumn()
{
    const int last = getColumnCount() - 1;
    if (last < 0)
        return;
    int used = 0;
    for (int column = 0; column < last; ++column)
        used += columnWidth(column);
    // The last column gets what the others leave but does not shrink: in a viewport of 400 with
    // 250 used, a width of 100 becomes 150; with 350 used it stays 100.
    setColumnWidth(last, std::max(columnWidth(last), viewport()->width() - used));
}

void GridCtrl::setGridBkColour(const QColor& colour)
{
    QPalette shades = viewport()->palette();
    // Base is the colour the view fills its viewport with. It shows where no cell is, as cells
    // paint a background of their own over it.
    shades.setColor(QPalette::Base, colour);
    viewport()->setPalette(shades);
    viewport()->setAutoFillBackground(true);
}

void GridCtrl::enableSelection(bool enabled)
{
    setSelectionMode(enabled ? QAbstractItemView::ExtendedSelection : QAbstractItemView::NoSelection);
}

void GridCtrl::setListMode(bool listMode)
{
    setSelectionBehavior(listMode ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
}

void GridCtrl::setEditable(bool editable)
{
    // The grid keeps its own copy because pasteText writes to the cells directly and has to check
    // it there.
    m_editable = editable;
    m_model->setEditable(editable);
}

void GridCtrl::setRowResize(bool allowed)
{
    verticalHeader()->setSectionResizeMode(allowed ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void GridCtrl::setColumnResize(bool allowed)
{
    horizontalHeader()->setSectionResizeMode(allowed ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void GridCtrl::setFocusCell(int row, int column)
{
    if (row < 0 || column < 0 || !getCell(row, column)) {
        selectionModel()->clearCurrentIndex();
        return;
    }
    // NoUpdate moves the focus and leaves the selection as it is. A place without a cell clears
    // the focus instead, in the branch above.
    selectionModel()->setCurrentIndex(m_model->index(row, column), QItemSelectionModel::NoUpdate);
}

void GridCtrl::redrawCell(int row, int column)
{
    m_model->cellChanged(row, column);
}

void GridCtrl::redrawColumn(int column)
{
    m_model->columnChanged(column);
}

void GridCtrl::redrawRow(int row)
{
    for (int column = 0; column < getColumnCount(); ++column)
        m_model->cellChanged(row, column);
}

void GridCtrl::redrawAll()
{
    viewport()->update();
}

void GridCtrl::sortItems(const CompareData& compare, int column, bool ascending)
{
    // Sorting starts below the fixed rows, which keep their places. Descending order tests for
    // order > 0 instead of negating the ascending test, so equal items compare false both ways, as
    // a strict ordering for a sort must.
    m_model->sortRows(m_fixedRows, column, [&](const GridCellBase& a, const GridCellBase& b) {
        const int order = compare(a.data(), b.data());
        return ascending ? order < 0 : order > 0;
    });
}

void GridCtrl::sortTextItems(int column, bool ascending)
{
    m_model->sortRows(m_fixedRows, column, [&](const GridCellBase& a, const GridCellBase& b) {
        // The texts are compared as text and not as numbers, so "10" sorts before "9". Numeric
        // columns need sortItems with a comparison of their data.
        const int order = QString::compare(a.text(), b.text(), Qt::CaseInsensitive);
        return ascending ? order < 0 : order > 0;
    });
}

QPair<int, int> GridCtrl::cellAt(const QPoint& viewportPoint) const
{
    const QModelIndex index = indexAt(viewportPoint);
    return index.isValid() ? qMakePair(index.row(), index.column()) : qMakePair(-1, -1);
}

void GridCtrl::onEndEditCell(int, int, const QString&)
{
}

void GridCtrl::onFixedRowClick(int, int column)
{
    if (!m_headerSort)
        return;
    sortTextItems(column, m_sortAscending);
    // One direction serves all the columns and flips after each sort by heading, so a second click
    // on the same heading reverses the rows.
    m_sortAscending = !m_sortAscending;
}

void GridCtrl::onFixedColumnClick(int, int)
{
}

namespace {

QPoint pointInCell(const QTableView& view, const QModelIndex& index, const QPoint& viewportPoint)
{
    return viewportPoint - view.visualRect(index).topLeft();
}

}

void GridCtrl::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // Remembered so that the release can tell a click from a drag that ends on another cell.
    m_pressedCell = index.isValid() ? qMakePair(index.row(), index.column()) : qMakePair(-1, -1);
    if (GridCellBase* cell = index.isValid() ? getCell(index.row(), index.column()) : nullptr) {
        // Fixed cells get no onClickDown; their clicks are reported on release through
        // onFixedRowClick and onFixedColumnClick.
        if (!cell->isFixed())
            cell->onClickDown(pointInCell(*this, index, event->position().toPoint()));
    }
    QTableView::mousePressEvent(event);
}

void GridCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    // The stored place is taken and cleared before the early return and the handlers, so a press
    // is used up by one release however that ends.
    const QPair<int, int> pressed = m_pressedCell;
    m_pressedCell = {-1, -1};
    if (!index.isValid() || pressed != qMakePair(index.row(), index.column()) || event->button() != Qt::LeftButton)
        return;
    GridCellBase* cell = getCell(index.row(), index.column());
    // Rows are tested before columns, so a cell in both a fixed row and a fixed column counts as a
    // fixed row.
    if (index.row() < m_fixedRows)
        onFixedRowClick(index.row(), index.column());
    else if (index.column() < m_fixedColumns)
        onFixedColumnClick(index.row(), index.column());
    else if (cell)
        cell->onClick(pointInCell(*this, index, event->position().toPoint()));
}

void GridCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->position().toPoint());
    // The cell hears of the double click before the base class does, which may open an editor on
    // it.
    if (GridCellBase* cell = index.isValid() ? getCell(index.row(), index.column()) : nullptr)
        cell->onDblClick(pointInCell(*this, index, event->position().toPoint()));
    QTableView::mouseDoubleClickEvent(event);
}

void GridCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPair<int, int> under = cellAt(event->position().toPoint());
    // Moves inside one cell change nothing here. Outside the cells cellAt gives -1, -1, so moving
    // off the last cell counts as leaving it too.
    if (under != m_hoveredCell) {
        leaveHoveredCell();
        m_hoveredCell = under;
    }
    QTableView::mouseMoveEvent(event);
}

void GridCtrl::leaveEvent(QEvent* event)
{
    leaveHoveredCell();
    QTableView::leaveEvent(event);
}

// The hovered cell is kept as a place and looked up again here, because a pointer could outlive a
// cell that was replaced or deleted between two moves. The reset keeps the same leave from being
// reported twice.
void GridCtrl::leaveHoveredCell()
{
    if (GridCellBase* cell = getCell(m_hoveredCell.first, m_hoveredCell.second))
        cell->onMouseLeave();
    m_hoveredCell = {-1, -1};
}

QString GridCtrl::selectedText() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return QString();
    // The start values lie outside the grid on the far side, so the first selected index sets all
    // four bounds of the enclosing rectangle.
    int top = getRowCount();
    int bottom = -1;
    int left = getColumnCount();
    int right = -1;
    for (const QModelIndex& index : selected) {
        top = std::min(top, index.row());
        bottom = std::max(bottom, index.row());
        left = std::min(left, index.column());
        right = std::max(right, index.column());
    }
    QStringList rows;
    for (int row = top; row <= bottom; ++row) {
        QStringList cells;
        // Unselected cells inside the rectangle give empty fields, so columns stay aligned: with
        // "a" at row 1, column 0 and "b" at row 2, column 2, the lines are "a", tab, tab and tab,
        // tab, "b".
        for (int column = left; column <= right; ++column)
            cells << (selectionModel()->isSelected(m_model->index(row, column)) ? getItemText(row, column) : QString());
        rows << cells.join(u'\t');
    }
    return rows.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

void GridCtrl::onEditCopy()
{
    QGuiApplication::clipboard()->setText(selectedText());
}

void GridCtrl::onEditPaste()
{
    const QModelIndex focus = currentIndex();
    if (focus.isValid())
        pasteText(focus.row(), focus.column(), QGuiApplication::clipboard()->text());
}

int GridCtrl::pasteText(int row, int column, const QString& text)
{
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = unified.split(u'\n');
    // Copied text ends with a line break, which splits into an empty last entry. Kept, it would
    // blank the cell below the pasted rows.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int changed = 0;
    for (int line = 0; line < lines.size(); ++line) {
        const QStringList cells = lines[line].split(u'\t');
        for (int cell = 0; cell < cells.size(); ++cell) {
            const GridCellBase* target = getCell(row + line, column + cell);
            // A cell that cannot take text uses up its field all the same, so later fields keep
            // their columns. Pasting three fields at column 1 with column 2 read-only changes
            // columns 1 and 3 and returns 2.
            if (!target || !m_editable || target->isReadOnly() || target->isFixed())
                continue;
            setItemText(row + line, column + cell, cells[cell]);
            ++changed;
        }
    }
    return changed;
}

void GridCtrl::keyPressEvent(QKeyEvent* event)
{
    // Copy is handled before the base class, which would put the text of the current cell alone on
    // the clipboard.
    if (event->matches(QKeySequence::Copy)) {
        onEditCopy();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        onEditPaste();
        return;
    }
    QTableView::keyPressEvent(event);
}

int GridCtrl::printFooterHeight(const QPaintDevice& device) const
{
    // Measured on the printing device, so the result is in its dots. planPrint takes this height
    // off the page and printPage puts the footer there, so both must get the same value.
    return 2 * QFontMetrics(QFont(), &device).height();
}

void GridCtrl::printFooter(QPainter& painter, const QRect& footerRect, const tw::print::PrintInfo& info)
{
    painter.drawText(footerRect, Qt::AlignHCenter | Qt::AlignBottom,
                     QStringLiteral("Page %1 of %2").arg(info.currentPage).arg(info.pageCount));
}

double GridCtrl::legibleScale(int resolution) const
{
    // A point is 1/72 inch, so the scale is the wanted text height in dots over the height on the
    // screen. Were kLegiblePoints 6, text of 10 pixels at 600 dots per inch would need 50 / 10 =
    // 5. The floor of 1 avoids a division by zero or by a negative size.
    const int textPixels = std::max(QFontInfo(m_defaultCell.font().value_or(font())).pixelSize(), 1);
    return kLegiblePoints / 72.0 * resolution / textPixels;
}

int GridCtrl::printColumnWidth(int column) const
{
    return columnWidth(column);
}

bool GridCtrl::printColumnStretches(int) const
{
    return false;
}

int GridCtrl::printRepeatedColumns() const
{
    return m_fixedColumns;
}

void GridCtrl::stretchPrintColumns(PrintBand& band, int pageWidth) const
{
    std::vector<size_t> stretching;
    int spare = pageWidth;
    for (size_t place = 0; place < band.columns.size(); ++place) {
        spare -= band.widths[place];
        if (printColumnStretches(band.columns[place]))
            stretching.push_back(place);
    }
    if (stretching.empty() || spare <= 0)
        return;
    // The room left over is shared among the stretching columns, with the remainder on the last:
    // 11 spare pixels over two columns add 5 and 6. A band already as wide as the page is left
    // alone above.
    const int share = spare / static_cast<int>(stretching.size());
    for (size_t place : stretching)
        band.widths[place] += share;
    band.widths[stretching.back()] += spare % static_cast<int>(stretching.size());
}

// Fills bands from left to right, each beginning with the repeated columns. With one repeated
// column of 30, others of 50, 60 and 40 and a page of 130, the first band holds 30 + 50, as 60
// more would make 140; the second holds 30 + 60 + 40 = 130.
void GridCtrl::splitPrintColumns(PrintPlan& plan, const std::vector<int>& widths, int pageWidth) const
{
    const int repeated = std::min(printRepeatedColumns(), getColumnCount());
    const auto startBand = [&] {
        PrintBand band;
        for (int column = 0; column < repeated; ++column) {
            band.columns.push_back(column);
            band.widths.push_back(widths[static_cast<size_t>(column)]);
        }
        return band;
    };
    PrintBand band = startBand();
    int used = std::accumulate(band.widths.begin(), band.widths.end(), 0);
    const int repeatedWidth = used;
    for (int column = repeated; column < getColumnCount(); ++column) {
        const int width = widths[static_cast<size_t>(column)];
        // Every band takes at least one column besides the repeated ones.
        if (static_cast<int>(band.columns.size()) > repeated && used + width > pageWidth) {
            plan.bands.push_back(band);
            band = startBand();
            used = repeatedWidth;
        }
        band.columns.push_back(column);
        band.widths.push_back(width);
        used += width;
    }
    // The last band is added even when it is empty, so a plan has at least one, and printPage can
    // divide by the number of bands.
    plan.bands.push_back(band);
    for (PrintBand& each : plan.bands)
        stretchPrintColumns(each, pageWidth);
}

// Works in screen pixels and looks for the scale that turns them into printer dots; the bands and
// page rows are then cut from the page size divided by that scale. Nothing is stored, so
// fittingOrientation can plan a layout without printing it.
GridCtrl::PrintPlan GridCtrl::planPrint(const QSize& page, int footerHeight, int resolution) const
{
    std::vector<int> widths;
    for (int column = 0; column < getColumnCount(); ++column)
        widths.push_back(printColumnWidth(column));
    const int gridWidth = std::accumulate(widths.begin(), widths.end(), 0);
    // The narrowest band: the repeated columns and the widest of the others.
    const auto repeatedEnd = widths.begin() + std::min(printRepeatedColumns(), getColumnCount());
    const int bandWidth = std::accumulate(widths.begin(), repeatedEnd, 0)
                          + (repeatedEnd == widths.end() ? 0 : *std::max_element(repeatedEnd, widths.end()));
    int gridHeight = 0;
    for (int row = 0; row < getRowCount(); ++row)
        gridHeight += rowHeight(row);
    int headingHeight = 0;
    for (int row = 0; row < std::min(m_fixedRows, getRowCount()); ++row)
        headingHeight += rowHeight(row);

    PrintPlan plan;
    const double pageHeight = page.height() - footerHeight;
    // Screen pixels to printer dots: the grid's size on the screen.
    plan.scale = static_cast<double>(resolution) / std::max(logicalDpiX(), 1);
    // An empty grid keeps the screen scale. The test also keeps zero sizes out of the divisions
    // below.
    if (gridWidth > 0 && gridHeight > 0) {
        const double widthFit = static_cast<double>(page.width()) / gridWidth;
        const double wholeFit = std::min(widthFit, pageHeight / gridHeight);
        const double legible = legibleScale(resolution);
        // Both width and height fit at wholeFit, which may also enlarge a small grid beyond its
        // size on the screen.
        if (wholeFit >= legible) {
            plan.scale = wholeFit;
        } else {
            // Its size on the screen, narrowed to the page's width but not
            // below legible; too wide then, its columns go on more pages,
            // each band as wide as a page holds.
            const double narrowed = std::max(std::min(widthFit, plan.scale), legible);
            // This cap may go below the legible scale, so that the widest column still fits on the
            // page beside the repeated ones.
            plan.scale = std::min(narrowed, static_cast<double>(page.width()) / bandWidth);
        }
    }
    splitPrintColumns(plan, widths, static_cast<int>(page.width() / plan.scale));
    // The fixed rows are printed again on each page, so their height is taken off the room for the
    // others.
    splitPrintRows(plan, pageHeight / plan.scale - headingHeight);
    return plan;
}

void GridCtrl::splitPrintRows(PrintPlan& plan, double available) const
{
    int first = m_fixedRows;
    while (first < getRowCount()) {
        int last = first;
        int used = rowHeight(first);
        // Every page takes at least one row, however tall.
        while (last + 1 < getRowCount() && used + rowHeight(last + 1) <= available)
            used += rowHeight(++last);
        plan.pageRows.emplace_back(first, last);
        first = last + 1;
    }
    if (plan.pageRows.empty())
        plan.pageRows.emplace_back(m_fixedRows, m_fixedRows - 1);
}

int GridCtrl::beginPrinting(QPainter&, QPrinter& printer)
{
    const QSize page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
    // The plan holds for the printer's present page layout and resolution; after a change to
    // either, it must be made again before printPage.
    m_printPlan = planPrint(page, printFooterHeight(printer), printer.resolution());
    return m_printPlan.pageCount();
}

QPageLayout::Orientation GridCtrl::fittingOrientation(const QPrinter& printer) const
{
    const auto planFor = [&](QPageLayout::Orientation orientation) {
        // The layout is a copy, so trying both orientations leaves the printer's own setting
        // alone.
        QPageLayout layout = printer.pageLayout();
        layout.setOrientation(orientation);
        return planPrint(layout.paintRectPixels(printer.resolution()).size(), printFooterHeight(printer),
                         printer.resolution());
    };
    const PrintPlan landscape = planFor(QPageLayout::Landscape);
    const PrintPlan portrait = planFor(QPageLayout::Portrait);
    // Fewer pages win, and with equal counts the larger scale does. A full tie gives portrait.
    const bool landscapeBetter = landscape.pageCount() != portrait.pageCount()
                                     ? landscape.pageCount() < portrait.pageCount()
                                     : landscape.scale > portrait.scale;
    return landscapeBetter ? QPageLayout::Landscape : QPageLayout::Portrait;
}

void GridCtrl::printPage(QPainter& painter, QPrinter& printer, const tw::print::PrintInfo& info)
{
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    // Across before down: every band of columns of a run of rows, then the
    // next rows.
    const auto bands = m_printPlan.bands.size();
    // Pages count from 1. With 2 bands, pages 1 and 2 show the first run of rows, and page 3 gives
    // 2 / 2 = 1 and 2 % 2 = 0, the second run in the first band.
    const auto [firstRow, lastRow] = m_printPlan.pageRows.at(static_cast<size_t>(info.currentPage - 1) / bands);
    const PrintBand& band = m_printPlan.bands.at(static_cast<size_t>(info.currentPage - 1) % bands);

    // Cells draw at screen resolution into a picture, which the printer
    // plays back scaled: fonts keep their size relative to the cells.
    QPicture picture;
    {
        // The block ends this painter before the picture is played back, since a picture is
        // complete only once painting on it has ended.
        QPainter cells(&picture);
        int y = 0;
        auto drawRow = [&](int row) {
            int x = 0;
            for (size_t place = 0; place < band.columns.size(); ++place) {
                const int column = band.columns[place];
                const QRect rect(x, y, band.widths[place], rowHeight(row));
                GridCellBase* cell = getCell(row, column);
                const unsigned state = cell->state();
                // The highlight belongs to the screen, so it is taken off for the drawing and the
                // whole state is put back right after.
                cell->setState(state & ~StateSelected);
                cell->draw(cells, row, column, rect, true);
                cell->setState(state);
                drawGridLines(cells, rect);
                x += rect.width();
            }
            y += rowHeight(row);
        };
        for (int row = 0; row < std::min(m_fixedRows, getRowCount()); ++row)
            drawRow(row);
        for (int row = firstRow; row <= lastRow; ++row)
            drawRow(row);
    }
    painter.save();
    // A picture plays back scaled from its own resolution to the device's;
    // only the rest of the print scale is applied here.
    const double playback = static_cast<double>(printer.logicalDpiX()) / std::max(picture.logicalDpiX(), 1);
    painter.scale(m_printPlan.scale / playback, m_printPlan.scale / playback);
    painter.drawPicture(0, 0, picture);
    painter.restore();

    // The footer is placed after restore(), in unscaled printer dots, so its size does not depend
    // on the grid's scale.
    const int footerHeight = printFooterHeight(printer);
    printFooter(painter, QRect(0, page.height() - footerHeight, page.width(), footerHeight), info);
}

}
