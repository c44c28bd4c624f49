/*
 * Measures the columns of a sectioned table on the painter's own device and draws its rows as
 * boxed cells. The two report methods only choose the rows and the top left corner, then hand over
 * to DrawRows. The measured widths are shared through m_widths, which each measurement replaces;
 * DrawRows measures again itself, so callers need no measuring call first.
 */
#include "charts/ReportTable.h"

#include "common/DrawingFunctions.h"
#include "platform/print/Printable.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace {

// Heights and widths are converted separately because a device may have different resolutions
// along its two axes.
int MillimetresDown(const QPaintDevice& device, double millimetres)
{
    return MillimetresToDeviceUnits(device, QSizeF(millimetres, millimetres)).height();
}

int MillimetresAcross(const QPaintDevice& device, double millimetres)
{
    return MillimetresToDeviceUnits(device, QSizeF(millimetres, millimetres)).width();
}

}

std::vector<int> CReportTable::GetColumnWidths(int section) const
{
    // Before the first measurement, and for a section out of range, the result is empty.
    return section >= 0 && section < int(m_widths.size()) ? m_widths[section] : std::vector<int>();
}

QFont CReportTable::ReportFont(const QPaintDevice& device, bool header)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    // Qt accepts only pixel sizes above zero, so a coarse device still gets one pixel.
    font.setPixelSize(std::max(1, MillimetresDown(device, kFontHeightMm)));
    font.setWeight(header ? QFont::DemiBold : QFont::Normal);
    return font;
}

void CReportTable::MeasureColumns(QPainter& painter)
{
    // The painter must be active, since its device is dereferenced at once.
    const QPaintDevice& device = *painter.device();
    const int margin = MillimetresAcross(device, kCellMarginMm);
    // Each cell is measured in the font it is drawn in, so the bold first
    // row never runs over its box.
    const QFontMetrics headerMetrics(ReportFont(device, true), painter.device());
    const QFontMetrics bodyMetrics(ReportFont(device, false), painter.device());
    // Starting from empty lists drops widths left from a table that had more sections or columns.
    m_widths.assign(GetSectionCount(), {});
    for (int section = 0; section < GetSectionCount(); ++section) {
        std::vector<int>& widths = m_widths[section];
        widths.assign(GetSectionColumns(section), 0);
        for (int row = GetSectionFirstRow(section); row < GetSectionEndRow(section); ++row) {
            // Only row 0 of the whole table is bold, not the first row of each section; DrawRows
            // makes the same choice, and the two must stay in step.
            const QFontMetrics& metrics = row == 0 ? headerMetrics : bodyMetrics;
            for (int column = 0; column < int(widths.size()); ++column)
                widths[column] = std::max(widths[column], metrics.horizontalAdvance(GetCell(column, row)));
        }
        // Texts 40 and 55 wide with a margin of 12 give a column of 67; a column without text is
        // still as wide as the margin.
        for (int& width : widths)
            width += margin;
    }
}

int CReportTable::GetTableWidth(QPainter& painter)
{
    MeasureColumns(painter);
    int widest = 0;
    for (const std::vector<int>& widths : m_widths) {
        int sum = 0;
        for (int width : widths)
            sum += width;
        widest = std::max(widest, sum);
    }
    return widest;
}

void CReportTable::DrawRows(QPainter& painter, int firstRow, int endRow, int left, int top, TextCentring centring)
{
    const QPaintDevice& device = *painter.device();
    const int rowHeight = MillimetresDown(device, kRowHeightMm);
    const int halfMargin = MillimetresAcross(device, kCellMarginMm) / 2;
    const QFont headerFont = ReportFont(device, true);
    const QFont bodyFont = ReportFont(device, false);

    // Pen, background mode and font change below, and the restore at the end gives the caller's
    // settings back.
    painter.save();
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
    painter.setBackgroundMode(Qt::TransparentMode);
    MeasureColumns(painter);

    bool firstDrawn = true;
    for (int row = firstRow; row < endRow; ++row) {
        if (GetRowStyle(row) == kSpacerRow)
            continue;
        const int section = GetRowSection(row);
        const std::vector<int>& widths = m_widths[section];
        painter.setFont(row == 0 ? headerFont : bodyFont);
        const QFontMetrics metrics(painter.font(), painter.device());
        const int textHeight = metrics.height();
        // The two roundings differ by a pixel when the row height is even and the text height odd:
        // 20 and 13 give 3 by extent, but 10 - 6 = 4 by half metrics.
        const int textOffset = centring == TextCentring::ByExtent ? (rowHeight - textHeight) / 2
                                                                   : rowHeight / 2 - textHeight / 2;
        // Rows keep their place by index, so a spacer leaves an empty band.
        const int y = top + (row - firstRow) * rowHeight;
        // A row normally uses the bottom line of the row above as its top edge. The first row of a
        // section, or the first one drawn when a page starts inside a section, has no such line
        // and draws its own.
        const bool topEdge = row == GetSectionFirstRow(section) || firstDrawn;
        int x = left;
        for (int column = 0; column < int(widths.size()); ++column) {
            const int width = widths[column];
            // drawText expects the baseline, so the ascent is added to the top of the text.
            painter.drawText(QPoint(x + halfMargin, y + textOffset + metrics.ascent()), GetCell(column, row));
            // Neighbouring cells share a vertical line, so only the first column draws a left
            // edge.
            if (column == 0)
                painter.drawLine(x, y, x, y + rowHeight);
            if (topEdge)
                painter.drawLine(x, y, x + width, y);
            painter.drawLine(x + width, y, x + width, y + rowHeight);
            painter.drawLine(x, y + rowHeight, x + width, y + rowHeight);
            x += width;
        }
        firstDrawn = false;
    }
    painter.restore();
}

void CReportTable::DrawCorrelationReport(QPainter& painter, int left, int top, int right, int bottom,
                                         bool centreVertically, bool centreHorizontally)
{
    if (!painter.isActive())
        return;
    const int rowHeight = MillimetresDown(*painter.device(), kRowHeightMm);
    // Spacer rows count towards the height because they keep their band. With top 100, bottom 500
    // and ten rows of 30, the table starts at 100 + (400 - 300) / 2 = 150.
    const int tableTop = centreVertically ? top + (bottom - top - GetRowCount() * rowHeight) / 2 : top;
    const int tableLeft = centreHorizontally ? left + (right - left - GetTableWidth(painter)) / 2 : left;
    DrawRows(painter, 0, GetRowCount(), tableLeft, tableTop, TextCentring::ByExtent);
}

void CReportTable::DrawLayoutReport(QPainter& painter, const tw::print::PrintInfo* printInfo)
{
    if (!painter.isActive())
        return;
    const QPaintDevice& device = *painter.device();
    std::pair<int, int> rows(0, GetRowCount());
    if (printInfo)
        rows = LayoutPageRows(printInfo->currentPage, device.heightMM(), GetRowCount());
    DrawRows(painter, rows.first, rows.second, MillimetresAcross(device, kPageMarginMm),
             MillimetresDown(device, kPageMarginMm), TextCentring::ByHalfMetrics);
}

int CReportTable::LayoutRowsPerPage(int printableHeightMm)
{
    // A height of 297 leaves 279 mm, which holds 55 rows of 5 mm; a page shorter than the footer
    // holds none. The cast drops fractions, so this count relies on a row height in whole
    // millimetres.
    return std::max(0, (printableHeightMm - kLayoutFooterMm) / static_cast<int>(kRowHeightMm));
}

std::pair<int, int> CReportTable::LayoutPageRows(int page, int printableHeightMm, int rowCount)
{
    const int perPage = LayoutRowsPerPage(printableHeightMm);
    if (page < 2 || perPage == 0)
        return {0, 0};
    // The products are formed in 64 bits so that a large page number cannot overflow. With 120
    // rows and 55 per page, page 3 gets 55 to 110, page 4 gets 110 to 120, and page 5 is clamped
    // to the empty range 120 to 120.
    const qint64 first = std::min<qint64>(static_cast<qint64>(page - 2) * perPage, rowCount);
    const qint64 end = std::min<qint64>(static_cast<qint64>(page - 1) * perPage, rowCount);
    return {static_cast<int>(first), static_cast<int>(end)};
}
