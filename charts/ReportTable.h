#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

class QFont;
class QPainter;
class QPaintDevice;

namespace tw::print {
struct PrintInfo;
}

// The printed table of the print-outs (the pipe and leak-result lists of the
// layout print-out, the result table of the correlation print-out): text
// cells in rows, grouped into sections that each have their own number of
// columns. Column widths are measured on the device the table is drawn on,
// and every cell gets a box.
class CReportTable
{
public:
    // A spacer row is not drawn but keeps its place: one empty band.
    static constexpr int kSpacerRow = 1;

    // Measures in millimetres, converted to the drawing device's units.
    static constexpr double kFontHeightMm = 3.0;
    static constexpr double kCellMarginMm = 3.0;  // added to each column; half of it before the text
    static constexpr double kRowHeightMm = 5.0;
    static constexpr double kPageMarginMm = 5.0;  // left and top, layout print-out only
    // Page height of the layout print-out kept free of rows for the footer.
    static constexpr int kLayoutFooterMm = 18;

    void Clear();
    // When the table already has rows, the current section first gets a
    // spacer row, so sections stand apart by one empty band.
    void AddSection(int columns);
    // Appends a row with empty cells to the last section and returns its
    // index; -1 (and no row) while there is no section.
    int AddRow(int style = 0);
    // False, changing nothing, when the row or the column does not exist.
    bool SetCell(int column, int row, const QString& text);
    QString GetCell(int column, int row) const;

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetSectionCount() const { return static_cast<int>(m_sections.size()); }
    int GetRowStyle(int row) const;
    int GetRowSection(int row) const;
    int GetSectionColumns(int section) const;
    // The widths of the last measurement, device units.
    std::vector<int> GetColumnWidths(int section) const;

    // Every column's width: its widest text as drawn on the device, plus the
    // cell margin.
    void MeasureColumns(QPainter& painter);
    // Measures, then gives the widest section's total width.
    int GetTableWidth(QPainter& painter);

    // One page of the layout print-out (every row without print information),
    // from the 5 mm page margin.
    void DrawLayoutReport(QPainter& painter, const tw::print::PrintInfo* printInfo);
    // Every row inside the rectangle, centred in it as asked.
    void DrawCorrelationReport(QPainter& painter, int left, int top, int right, int bottom, bool centreVertically,
                               bool centreHorizontally);

    // Rows a layout page holds: page 1 is the layout itself, so page p shows
    // rows (p - 2) x k up to (p - 1) x k with k rows per page; an empty range
    // (first == end) where a page has none.
    static int LayoutRowsPerPage(int printableHeightMm);
    static std::pair<int, int> LayoutPageRows(int page, int printableHeightMm, int rowCount);

private:
    struct Row
    {
        QStringList cells;
        int style = 0;
        int section = 0;
    };
    struct Section
    {
        int firstRow = 0;
        int endRow = 0;  // one past the section's last row
        int columns = 0;
        std::vector<int> widths;
    };
    enum class TextCentring { ByExtent, ByHalfMetrics };

    bool HasCell(int column, int row) const;
    static QFont ReportFont(const QPaintDevice& device, bool header);
    void DrawRows(QPainter& painter, int firstRow, int endRow, int left, int top, TextCentring centring);

    std::vector<Row> m_rows;
    std::vector<Section> m_sections;
};
