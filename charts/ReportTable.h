#pragma once

#include "document/ReportCells.h"

#include <utility>
#include <vector>

class QFont;
class QPainter;
class QPaintDevice;

namespace tw::print {
struct PrintInfo;
}

// The printed table of the print-outs (the pipe and leak-result lists of the
// layout print-out, the result table of the correlation print-out). Column
// widths are measured on the device the table is drawn on, and every cell
// gets a box.
class CReportTable : public CReportCells
{
public:
    // Measures in millimetres, converted to the drawing device's units.
    static constexpr double kFontHeightMm = 3.0;
    static constexpr double kCellMarginMm = 3.0;  // added to each column; half of it before the text
    static constexpr double kRowHeightMm = 5.0;
    static constexpr double kPageMarginMm = 5.0;  // left and top, layout print-out only
    // Page height of the layout print-out kept free of rows for the footer.
    static constexpr int kLayoutFooterMm = 18;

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
    enum class TextCentring { ByExtent, ByHalfMetrics };

    static QFont ReportFont(const QPaintDevice& device, bool header);
    void DrawRows(QPainter& painter, int firstRow, int endRow, int left, int top, TextCentring centring);

    // Per section, the column widths of the last measurement.
    std::vector<std::vector<int>> m_widths;
};
