/*
 * Holds the grid's cells in a vector of rows and serves them to Qt's view classes as a flat table.
 * Lookups by position go through one bounds-checked accessor, which answers null outside the grid,
 * and the Qt overrides turn that null into an empty value, a refusal or no flags. Whether a cell
 * is a heading is stored as bits in its state, derived from its position and the fixed counts, so
 * changes that shift rows recompute them. Each structural change is wrapped in the matching Qt
 * begin/end or layout signals, so that attached views stay in step.
 */
#include "platform/grid/GridModel.h"

#include "platform/grid/GridCtrl.h"

#include <algorithm>

namespace tw::grid {

GridModel::GridModel(GridCtrl* grid) : QAbstractTableModel(grid), m_grid(grid)
{
}

GridModel::~GridModel() = default;

int GridModel::rowCount(const QModelIndex& parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int GridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    const GridCellBase* item = index.isValid() ? cell(index.row(), index.column()) : nullptr;
    if (!item)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return item->text();
    if (role == Qt::ToolTipRole && !item->toolTip().isEmpty())
        return item->toolTip();
    return {};
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    GridCellBase* item = index.isValid() ? cell(index.row(), index.column()) : nullptr;
    if (!item || role != Qt::EditRole)
        return false;
    item->setText(value.toString());
    emit dataChanged(index, index);
    // The grid is told last, with the text as the cell now holds it, which need not equal the
    // value passed in.
    m_grid->onEndEditCell(index.row(), index.column(), item->text());
    return true;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    const GridCellBase* item = index.isValid() ? cell(index.row(), index.column()) : nullptr;
    if (!item)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled;
    // Heading cells stay enabled but can be neither selected nor edited, whatever the grid's
    // editable setting.
    if (!item->isFixed()) {
        flags |= Qt::ItemIsSelectable;
        if (m_editable && !item->isReadOnly())
            flags |= Qt::ItemIsEditable;
    }
    return flags;
}

std::unique_ptr<GridCellBase> GridModel::newCell(int row, int column) const
{
    auto made = std::make_unique<GridCell>();
    made->setGrid(m_grid);
    made->setState(fixedState(row, column));
    return made;
}

// With one fixed row and one fixed column, cell (0, 0) gets both bits, (0, 3) only the row bit and
// (2, 3) neither.
unsigned GridModel::fixedState(int row, int column) const
{
    unsigned state = StateNone;
    if (row < m_fixedRows)
        state |= StateFixedRow;
    if (column < m_fixedColumns)
        state |= StateFixedColumn;
    return state;
}

void GridModel::resize(int rows, int columns)
{
    rows = std::max(rows, 0);
    columns = std::max(columns, 0);
    beginResetModel();
    m_rows.resize(static_cast<size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        auto& cells = m_rows[static_cast<size_t>(row)];
        // Cells inside both the old and new size survive with their contents. Only the slots added
        // here are null and must be filled, since other methods dereference every slot unchecked.
        const int had = static_cast<int>(cells.size());
        cells.resize(static_cast<size_t>(columns));
        for (int column = had; column < columns; ++column)
            cells[static_cast<size_t>(column)] = newCell(row, column);
    }
    m_columns = columns;
    endResetModel();
}

void GridModel::insertRowAt(int row)
{
    // A negative row lands at the top, not at the end; to append, pass the row count.
    row = std::clamp(row, 0, static_cast<int>(m_rows.size()));
    beginInsertRows(QModelIndex(), row, row);
    std::vector<std::unique_ptr<GridCellBase>> cells;
    for (int column = 0; column < m_columns; ++column)
        cells.push_back(newCell(row, column));
    m_rows.insert(m_rows.begin() + row, std::move(cells));
    endInsertRows();
    // Rows below the new one have moved down. With one fixed row, inserting at 0 pushes the old
    // heading to row 1, where it must lose its fixed bit.
    setFixedCounts(m_fixedRows, m_fixedColumns);
}

void GridModel::removeRowAt(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.erase(m_rows.begin() + row);
    endRemoveRows();
    // The rows after it moved up, so one may now lie in the fixed area and need the heading bit.
    setFixedCounts(m_fixedRows, m_fixedColumns);
}

GridCellBase* GridModel::cell(int row, int column) const
{
    if (row < 0 || column < 0 || row >= static_cast<int>(m_rows.size()) || column >= m_columns)
        return nullptr;
    return m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)].get();
}

GridCellBase* GridModel::replaceCell(int row, int column, std::unique_ptr<GridCellBase> replacement)
{
    GridCellBase* old = cell(row, column);
    if (!old || !replacement)
        return nullptr;
    replacement->setGrid(m_grid);
    replacement->setText(old->text());
    replacement->setFormat(old->format());
    replacement->setTextColour(old->textColour());
    replacement->setBackColour(old->backColour());
    // A cell without its own font leaves the replacement's font untouched.
    if (old->font())
        replacement->setFont(*old->font());
    replacement->setData(old->data());
    replacement->setState(old->state());
    replacement->setImage(old->image());
    auto& slot = m_rows[static_cast<size_t>(row)][static_cast<size_t>(column)];
    // This destroys the old cell, so everything must be copied before it, and pointers to that
    // cell become invalid. The model keeps ownership of the new one.
    slot = std::move(replacement);
    cellChanged(row, column);
    return slot.get();
}

void GridModel::setFixedCounts(int fixedRows, int fixedColumns)
{
    m_fixedRows = std::max(fixedRows, 0);
    m_fixedColumns = std::max(fixedColumns, 0);
    const unsigned fixedBits = StateFixedRow | StateFixedColumn;
    for (size_t row = 0; row < m_rows.size(); ++row) {
        for (size_t column = 0; column < m_rows[row].size(); ++column) {
            GridCellBase& item = *m_rows[row][column];
            // Only the two fixed bits are rewritten; other state bits, such as a selection, are
            // kept.
            item.setState((item.state() & ~fixedBits) | fixedState(static_cast<int>(row), static_cast<int>(column)));
        }
    }
    if (!m_rows.empty() && m_columns > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, m_columns - 1));
}

void GridModel::cellChanged(int row, int column)
{
    if (cell(row, column))
        emit dataChanged(index(row, column), index(row, column));
}

void GridModel::columnChanged(int column)
{
    if (column >= 0 && column < m_columns && !m_rows.empty())
        emit dataChanged(index(0, column), index(rowCount() - 1, column));
}

void GridModel::sortRows(int firstRow, int column,
                         const std::function<bool(const GridCellBase&, const GridCellBase&)>& less)
{
    if (column < 0 || column >= m_columns || firstRow >= static_cast<int>(m_rows.size()))
        return;
    emit layoutAboutToBeChanged();
    // Whole rows move, so cells keep their addresses while their row numbers change. Rows that
    // compare equal keep their order, and `less` must be a strict ordering, false for equal cells.
    std::stable_sort(m_rows.begin() + std::max(firstRow, 0), m_rows.end(),
                     [&](const auto& a, const auto& b) {
                         return less(*a[static_cast<size_t>(column)], *b[static_cast<size_t>(column)]);
                     });
    emit layoutChanged();
}

}
