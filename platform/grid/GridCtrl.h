#pragma once

#include "platform/grid/GridCellBase.h"
#include "platform/print/Printable.h"

#include <QList>
#include <QPageLayout>
#include <QPixmap>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

namespace tw::grid {

class GridModel;

// A grid of cells that draw themselves, with fixed heading rows and columns,
// per-cell texts, colours, item data and states, row sorting by a comparison
// of item data, and printing with a page footer that subclasses replace.
// Fixed rows and columns are drawn as headings and take no selection; the
// first fixed row stays in view while the rows scroll, the others scroll
// with the grid.
class GridCtrl : public QTableView, public tw::print::Printable
{
    Q_OBJECT

public:
    // Compares the item data of two cells: negative, 0 or positive.
    using CompareData = std::function<int(qintptr first, qintptr second)>;

    explicit GridCtrl(QWidget* parent = nullptr, int rows = 0, int columns = 0, int fixedRows = 0,
                      int fixedColumns = 0);
    ~GridCtrl() override;

    // Size and fixed parts.
    bool setRowCount(int rows);
    bool setColumnCount(int columns);
    int getRowCount() const;
    int getColumnCount() const;
    bool setFixedRowCount(int rows);
    bool setFixedColumnCount(int columns);
    int getFixedRowCount() const { return m_fixedRows; }
    int getFixedColumnCount() const { return m_fixedColumns; }
    // Inserts a row before `before` (-1: at the end) with `heading` in
    // column 0; returns its index.
    int insertRow(const QString& heading, int before = -1);
    bool deleteRow(int row);
    // Removes every row and column.
    void deleteAllItems();

    // Cells.
    GridCellBase* getCell(int row, int column) const;
    // Replaces the cell by one of class T, which keeps the old cell's text,
    // colours, data and state; null outside the grid.
    template <typename T, typename... Args>
    T* setCellType(int row, int column, Args&&... args)
    {
        return static_cast<T*>(replaceCell(row, column, std::make_unique<T>(std::forward<Args>(args)...)));
    }
    GridCellBase* replaceCell(int row, int column, std::unique_ptr<GridCellBase> cell);
    // The cell whose colours and font unset cells use.
    GridCellBase& defaultCell() { return m_defaultCell; }
    const GridCellBase& defaultCell() const { return m_defaultCell; }

    bool setItemText(int row, int column, const QString& text);
    QString getItemText(int row, int column) const;
    bool setItemFgColour(int row, int column, const QColor& colour);
    bool setItemBkColour(int row, int column, const QColor& colour);
    bool setItemData(int row, int column, qintptr data);
    qintptr getItemData(int row, int column) const;
    bool setItemState(int row, int column, unsigned state);
    unsigned getItemState(int row, int column) const;
    bool setItemFormat(int row, int column, int format);
    bool setItemImage(int row, int column, int image);
    bool setItemFont(int row, int column, const QFont& font);

    void setImageList(const QList<QPixmap>& images) { m_images = images; }
    const QList<QPixmap>& imageList() const { return m_images; }

    // Sizes.
    // The width a cell's text needs, its margins included.
    int cellTextWidth(int row, int column) const;
    void autoSizeColumn(int column);
    void autoSizeColumns();
    // Widens the columns (with the fixed ones when asked) to fill the grid.
    void expandColumnsToFit(bool expandFixed = true);
    void expandLastColumn();
    // Row heights, the frozen heading row's included.
    void setRowHeight(int row, int height);
    int rowHeight(int row) const;

    // Looks and behaviour.
    void setGridBkColour(const QColor& colour);
    // The lines between the cells, on screen and on paper: both ways by
    // default.
    enum class GridLines { None, Horizontal, Vertical, Both };
    void setGridLines(GridLines lines);
    GridLines gridLines() const { return m_gridLines; }
    // Draws the chosen lines along a cell's bottom and right edges.
    void drawGridLines(QPainter& painter, const QRect& cellRect) const;
    void enableSelection(bool enabled);
    // A click selects the whole row.
    void setListMode(bool listMode);
    void setEditable(bool editable);
    bool isEditable() const { return m_editable; }
    void setRowResize(bool allowed);
    void setColumnResize(bool allowed);
    // A click on a heading sorts the rows by that column's text.
    void setHeaderSort(bool sortOnClick) { m_headerSort = sortOnClick; }
    void setFocusCell(int row, int column);

    // Redraws.
    void redrawCell(int row, int column);
    void redrawColumn(int column);
    void redrawRow(int row);
    void redrawAll();

    // Sorts the rows below the fixed ones by the item data of `column`.
    void sortItems(const CompareData& compare, int column, bool ascending);
    // Sorts them by the cells' texts.
    void sortTextItems(int column, bool ascending);

    // The cell under a point of the viewport; (-1, -1) outside.
    QPair<int, int> cellAt(const QPoint& viewportPoint) const;

    // Printing: the grid scaled to fill the page, on one page when its text
    // stays legible so. A grid too long for that prints at its size on the
    // screen, narrowed to the page's width when wider, its rows over as many
    // pages as they take with the fixed rows repeated on each; one too wide
    // to stay legible across a page spreads its columns over more pages with
    // the repeated columns leading each. Columns that stretch share out the
    // page's width the others leave. A footer below.
    int beginPrinting(QPainter& painter, QPrinter& printer) override;
    void printPage(QPainter& painter, QPrinter& printer, const tw::print::PrintInfo& info) override;
    // The way round the printer's paper the grid prints on fewest pages,
    // and largest on when both ways take as many.
    QPageLayout::Orientation fittingOrientation(const QPrinter& printer) const override;
    // Printer dots per grid pixel of the last print run.
    double printScale() const { return m_printPlan.scale; }
    // The smallest text a print-out shrinks the grid's to, in points.
    static constexpr double kLegiblePoints = 7.0;

    // Called by an edit of a cell's text, after the cell took the new text.
    virtual void onEndEditCell(int row, int column, const QString& text);

    // The selected cells as text: columns split by TAB, rows by CR LF.
    QString selectedText() const;
    // Copies the selection to the clipboard (Ctrl+C).
    virtual void onEditCopy();
    // Pastes the clipboard's text from the focus cell on (Ctrl+V): rows and
    // columns as copied, into the editable cells they reach.
    virtual void onEditPaste();
    // Pastes `text` from (row, column) on; returns the cells changed.
    int pasteText(int row, int column, const QString& text);

protected:
    // The page footer; the standard one reads "Page n of m". `footerRect`
    // is the band below the grid, in the page's device units.
    virtual void printFooter(QPainter& painter, const QRect& footerRect, const tw::print::PrintInfo& info);
    // Height of the band the footer needs on a page, in device units.
    virtual int printFooterHeight(const QPaintDevice& device) const;
    // A column's width on paper before the page's spare width is shared
    // out, and whether it takes a share: by default its width on the
    // screen, and no share.
    virtual int printColumnWidth(int column) const;
    virtual bool printColumnStretches(int column) const;
    // The leading columns every page repeats when the columns take more
    // than one page across: the fixed columns by default.
    virtual int printRepeatedColumns() const;
    // Clicks on headings: a fixed row's cell (column heading), a fixed
    // column's cell. The standard heading click sorts when header sort is on.
    virtual void onFixedRowClick(int row, int column);
    virtual void onFixedColumnClick(int row, int column);

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void applyFixedCounts();
    bool headingFrozen() const { return m_fixedRows > 0 && getRowCount() > 0; }
    void leaveHoveredCell();
    // Columns of a print-out's pages across, with their widths on paper.
    struct PrintBand
    {
        std::vector<int> columns;
        std::vector<int> widths;
    };
    // The scale of a print-out, its bands of columns and the rows of each
    // page below the repeated fixed rows.
    struct PrintPlan
    {
        double scale = 1.0;
        std::vector<PrintBand> bands;
        std::vector<std::pair<int, int>> pageRows;
        int pageCount() const { return static_cast<int>(bands.size() * pageRows.size()); }
    };
    // Shares the page's width the band's columns leave out among those that
    // stretch; `pageWidth` in grid pixels.
    void stretchPrintColumns(PrintBand& band, int pageWidth) const;
    // The columns into bands a page wide, each led by the repeated columns.
    void splitPrintColumns(PrintPlan& plan, const std::vector<int>& widths, int pageWidth) const;
    // The rows below the fixed ones onto pages `available` grid pixels high.
    void splitPrintRows(PrintPlan& plan, double available) const;
    // For pages of that size in device units, the footer's band left out.
    PrintPlan planPrint(const QSize& page, int footerHeight, int resolution) const;
    // Printer dots per grid pixel below which the grid's text is too small.
    double legibleScale(int resolution) const;
    PrintPlan m_printPlan;

    GridModel* m_model;
    GridCell m_defaultCell;
    QList<QPixmap> m_images;
    int m_fixedRows = 0;
    int m_fixedColumns = 0;
    bool m_editable = true;
    GridLines m_gridLines = GridLines::Both;
    bool m_headerSort = false;
    bool m_sortAscending = true;
    QPair<int, int> m_pressedCell{-1, -1};
    QPair<int, int> m_hoveredCell{-1, -1};
    int m_headingHeight = 0;
};

}
