#pragma once

#include "platform/grid/GridCellBase.h"

#include <QAbstractTableModel>
#include <functional>
#include <memory>
#include <vector>

namespace tw::grid {

class GridCtrl;

// The cells of a grid, row by row. Each cell is owned here; the view asks
// the cells to draw themselves through the grid's delegate.
class GridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridModel(GridCtrl* grid);
    ~GridModel() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void resize(int rows, int columns);
    void insertRowAt(int row);
    void removeRowAt(int row);
    GridCellBase* cell(int row, int column) const;
    // Puts `cell` in place of the one there, keeping its text, colours, data
    // and state; returns it.
    GridCellBase* replaceCell(int row, int column, std::unique_ptr<GridCellBase> cell);
    void setFixedCounts(int fixedRows, int fixedColumns);
    void cellChanged(int row, int column);
    void columnChanged(int column);
    // Reorders rows from `firstRow` on; `less` compares two rows' cells of `column`.
    void sortRows(int firstRow, int column,
                  const std::function<bool(const GridCellBase&, const GridCellBase&)>& less);
    void setEditable(bool editable) { m_editable = editable; }

private:
    std::unique_ptr<GridCellBase> newCell(int row, int column) const;
    unsigned fixedState(int row, int column) const;

    GridCtrl* m_grid;
    std::vector<std::vector<std::unique_ptr<GridCellBase>>> m_rows;
    int m_columns = 0;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    bool m_editable = true;
};

}
