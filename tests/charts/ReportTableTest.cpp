/*
 * Tests how a report table keeps its rows and sections, how it measures and draws them, and how it
 * splits them over printed pages. Tables are painted on a PaintRecorder at 300 dots per inch, and
 * the recorded texts and lines are compared with positions worked out in the same whole dots. The
 * last test goes through a real PDF instead and reads the text back with an outside program. Table
 * rows and columns count from 0, but printed pages from 1, and page 1 is kept for the layout, so
 * table rows start on page 2.
 */
#include "charts/ReportTable.h"

#include "charts/PaintRecorder.h"
#include "fixtures/TempFolder.h"
#include "platform/print/PrintRun.h"
#include "platform/print/Printable.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// 300 dots per inch: 5 mm rows are 59 dots, the 5 mm page margin 59 dots.
constexpr int kDpi = 300;

// An A4 page whose printable height is 280 mm.
QSize A4Printable()
{
    // Gives 2362 by 3307 dots. The recorder turns the height back into 280 mm, the figure the page
    // split is checked with.
    return QSize(qRound(200 / 25.4 * kDpi), qRound(280 / 25.4 * kDpi));
}

int Dots(double millimetres)
{
    // Rounds to whole dots, so 5 mm is 59 and 3 mm is 35. Positions must be built from these
    // rounded values, since rounding a sum once would drift from them: four rows are 236 dots.
    return qRound(millimetres * kDpi / 25.4);
}

// Builds one section of two columns whose texts name their row. The first cell starts with "R" and
// the second with "value", which lets DrawnRows count each row once.
CReportTable NumberedTable(int rows)
{
    CReportTable table;
    table.AddSection(2);
    for (int row = 0; row < rows; ++row) {
        table.AddRow();
        table.SetCell(0, row, QStringLiteral("R%1").arg(row));
        table.SetCell(1, row, QStringLiteral("value %1").arg(row));
    }
    return table;
}

// The row numbers whose first cell a page drew, in drawing order.
std::vector<int> DrawnRows(const PaintRecorder& page)
{
    std::vector<int> rows;
    // Drops the leading "R" and reads the rest as a number, so "R52" gives 52.
    for (const PaintRecorder::Text& text : page.Texts())
        if (text.text.startsWith('R'))
            rows.push_back(text.text.mid(1).toInt());
    return rows;
}

// Accepts the line drawn from either end, as the direction does not matter for a cell's edge.
bool HasLine(const PaintRecorder& page, QLineF wanted)
{
    return std::any_of(page.Lines().begin(), page.Lines().end(), [&](const QLineF& line) {
        return line == wanted || line == QLineF(wanted.p2(), wanted.p1());
    });
}

}

TEST(ReportTable, RowsTakeTheirSectionsCellsAndSectionsAreSeparatedBySpacers)
{
    CReportTable table;
    // A refused row must leave the table unchanged, as the next check confirms.
    EXPECT_EQ(table.AddRow(), -1) << "no row without a section";
    EXPECT_EQ(table.GetRowCount(), 0);

    table.AddSection(3);
    EXPECT_EQ(table.GetRowCount(), 0) << "the first section needs no spacer";
    EXPECT_EQ(table.AddRow(), 0);
    EXPECT_EQ(table.AddRow(), 1);
    table.AddSection(5);
    // Two rows plus the spacer that the second section added, so the next row gets index 3.
    ASSERT_EQ(table.GetRowCount(), 3);
    EXPECT_EQ(table.GetRowStyle(2), CReportTable::kSpacerRow);
    EXPECT_EQ(table.GetRowSection(2), 0) << "the spacer closes the previous section";
    EXPECT_EQ(table.AddRow(), 3);
    EXPECT_EQ(table.GetRowSection(3), 1);

    EXPECT_TRUE(table.SetCell(2, 0, "last of three"));
    // The column limit comes from the row's own section: column 3 is refused in row 0, yet column
    // 4 is accepted in row 3, whose section has five.
    EXPECT_FALSE(table.SetCell(3, 0, "beyond")) << "row 0 has three columns";
    EXPECT_FALSE(table.SetCell(0, 9, "no row"));
    EXPECT_FALSE(table.SetCell(-1, 0, "negative"));
    EXPECT_TRUE(table.SetCell(4, 3, "fifth"));
    EXPECT_EQ(table.GetCell(2, 0), "last of three");
    // Reading outside the row gives an empty text and no failure.
    EXPECT_EQ(table.GetCell(3, 0), "");
    EXPECT_EQ(table.GetCell(4, 3), "fifth");

    table.Clear();
    EXPECT_EQ(table.GetRowCount(), 0);
    EXPECT_EQ(table.GetSectionCount(), 0);
}

TEST(ReportTable, EachSectionIsDrawnWithItsOwnColumnsAndOneEmptyBandBetween)
{
    CReportTable table;
    table.AddSection(3);
    table.AddRow();
    table.SetCell(0, 0, "Pipe");
    table.SetCell(1, 0, "Length");
    table.SetCell(2, 0, "Material");
    table.AddSection(5);
    table.AddRow();
    // Row 1 is the spacer, so the second section's first row is row 2.
    for (int column = 0; column < 5; ++column)
        table.SetCell(column, 2, QStringLiteral("A much longer text %1").arg(column));

    PaintRecorder page(A4Printable(), kDpi);
    QPainter painter(&page);
    table.DrawCorrelationReport(painter, 100, 200, 2000, 3000, false, false);
    painter.end();

    // Each section has its own widths, and the long texts of the second must not widen the first.
    const std::vector<int> first = table.GetColumnWidths(0);
    const std::vector<int> second = table.GetColumnWidths(1);
    ASSERT_EQ(first.size(), 3u);
    ASSERT_EQ(second.size(), 5u);
    EXPECT_LT(first[0], second[0]) << "widths are measured per section";

    const int rowHeight = Dots(5);
    // A cell's 3 mm margin is shared between both sides, so text starts 35 / 2 = 17 dots in from
    // the left edge.
    const int halfMargin = Dots(3) / 2;
    const PaintRecorder::Text* material = page.FindText("Material");
    const PaintRecorder::Text* fourth = page.FindText("A much longer text 3");
    ASSERT_TRUE(material && fourth);
    EXPECT_EQ(material->baseline.x(), 100 + first[0] + first[1] + halfMargin);
    EXPECT_EQ(fourth->baseline.x(), 100 + second[0] + second[1] + second[2] + halfMargin);
    // The spacer keeps row 1's band empty, so the second section starts two rows down.
    EXPECT_GT(fourth->baseline.y(), 200 + 2 * rowHeight);
    // With rows of 59 dots from y = 200, the second section's row runs from 318 to 377, and its
    // baseline has to lie between them.
    EXPECT_LT(fourth->baseline.y(), 200 + 3 * rowHeight);
    // Three cells and five cells; the spacer adds no text, not even an empty one.
    EXPECT_EQ(page.TextStrings().size(), 8u);
    // The comparisons are strict, so the edges at 259 and 318, which belong to the rows above and
    // below, are allowed.
    for (const QLineF& line : page.Lines())
        EXPECT_FALSE(line.y1() > 200 + rowHeight && line.y2() > 200 + rowHeight && line.y1() < 200 + 2 * rowHeight &&
                     line.y2() < 200 + 2 * rowHeight)
            << "nothing is drawn inside the spacer band";
    // The second section's first row gets its top edge again.
    EXPECT_TRUE(HasLine(page, QLineF(100, 200 + 2 * rowHeight, 100 + second[0], 200 + 2 * rowHeight)));
}

TEST(ReportTable, AnEmptyCellStillGetsItsBox)
{
    CReportTable table;
    table.AddSection(2);
    table.AddRow();
    table.SetCell(0, 0, "only the first");

    PaintRecorder page(A4Printable(), kDpi);
    QPainter painter(&page);
    table.DrawCorrelationReport(painter, 0, 0, 1000, 1000, false, false);
    painter.end();

    const std::vector<int> widths = table.GetColumnWidths(0);
    const int right = widths[0] + widths[1];
    const int rowHeight = Dots(5);
    // With no text to measure, the width is the 3 mm margin alone, 35 dots.
    EXPECT_EQ(widths[1], Dots(3)) << "an empty column is just the cell margin";
    // Looks for the top, right and bottom edges of the empty cell.
    EXPECT_TRUE(HasLine(page, QLineF(widths[0], 0, right, 0)));
    EXPECT_TRUE(HasLine(page, QLineF(right, 0, right, rowHeight)));
    EXPECT_TRUE(HasLine(page, QLineF(widths[0], rowHeight, right, rowHeight)));
}

TEST(ReportTable, CorrelationReportIsCentredInItsRectangleWhenAsked)
{
    CReportTable table = NumberedTable(4);
    PaintRecorder page(A4Printable(), kDpi);
    QPainter painter(&page);
    // Measured with the painter that draws the table, so that fonts and resolution match and the
    // expected left edge is exact.
    const int width = table.GetTableWidth(painter);
    const int rowHeight = Dots(5);
    table.DrawCorrelationReport(painter, 0, 0, 2000, 1000, true, true);
    painter.end();

    const int left = (2000 - width) / 2;
    // Four rows of 59 dots leave 764 of the 1000 free, so the table starts at 382.
    const int top = (1000 - 4 * rowHeight) / 2;
    EXPECT_TRUE(HasLine(page, QLineF(left, top, left, top + rowHeight))) << "left edge of the first cell";
    EXPECT_EQ(page.FindText("R0")->baseline.x(), left + Dots(3) / 2);
}

TEST(ReportTable, ALayoutPageHoldsItsShareOfRowsFromTheTop)
{
    // 52 rows of 5 mm take 260 of the 280 mm, which leaves 20 mm without rows.
    EXPECT_EQ(CReportTable::LayoutRowsPerPage(280), 52);
    struct Row { int page; int first; int end; };
    // Each range is first row and one past the last. Page 4 would run from 104 to 156 but stops at
    // the 120 rows there are, and page 5 starts beyond them, so it is empty.
    const Row rows[] = {{1, 0, 0}, {2, 0, 52}, {3, 52, 104}, {4, 104, 120}, {5, 120, 120}};
    for (const Row& row : rows)
        EXPECT_EQ(CReportTable::LayoutPageRows(row.page, 280, 120), std::make_pair(row.first, row.end))
            << "page " << row.page;
    EXPECT_EQ(CReportTable::LayoutPageRows(2, 18, 10), std::make_pair(0, 0)) << "no room below the footer";

    CReportTable table = NumberedTable(120);
    const int margin = Dots(5);
    for (int pageNumber : {1, 2, 3}) {
        PaintRecorder page(A4Printable(), kDpi);
        // The split depends on the device's height in millimetres, so a rounding slip here would
        // change the row counts below.
        ASSERT_EQ(page.heightMM(), 280);
        tw::print::PrintInfo info;
        info.currentPage = pageNumber;
        QPainter painter(&page);
        table.DrawLayoutReport(painter, &info);
        painter.end();

        const std::vector<int> drawn = DrawnRows(page);
        if (pageNumber == 1) {
            // Row drawing has to leave page 1 alone, even though the table is already filled.
            EXPECT_TRUE(drawn.empty()) << "page 1 is the layout";
            continue;
        }
        const int first = (pageNumber - 2) * 52;
        ASSERT_EQ(drawn.size(), 52u) << "page " << pageNumber;
        EXPECT_EQ(drawn.front(), first);
        EXPECT_EQ(drawn.back(), first + 51);
        // Row 0 is bold as the table's first row, not as the first on its page, so page 3 starting
        // with row 52 is in normal weight.
        const QFont::Weight firstWeight = page.Texts().front().font.weight();
        EXPECT_EQ(firstWeight, pageNumber == 2 ? QFont::DemiBold : QFont::Normal) << "only row 0 is bold";
        // Each row draws two texts, so index 2 is the first cell of the page's second row.
        EXPECT_EQ(page.Texts()[2].font.weight(), QFont::Normal);
        // The page's rows are placed from the margin down and not at their position in the whole
        // table: the edge runs from y = 59 to 118 on pages 2 and 3 alike.
        EXPECT_TRUE(HasLine(page, QLineF(margin, margin, margin, margin + Dots(5))))
            << "the page's first row sits at the margin";
    }
}

TEST(ReportTable, WithoutPrintInformationTheLayoutReportDrawsEveryRow)
{
    // Sixty rows need 3540 dots, more than the page's 3307, so a page limit would show as missing
    // rows. The recorder keeps texts beyond the page's edge too.
    CReportTable table = NumberedTable(60);
    PaintRecorder page(A4Printable(), kDpi);
    QPainter painter(&page);
    table.DrawLayoutReport(painter, nullptr);
    painter.end();
    EXPECT_EQ(DrawnRows(page).size(), 60u);
}

namespace {

// Feeds a table to the print code. It holds only a reference, so the table must outlive it.
class LayoutReportPages : public tw::print::Printable
{
public:
    explicit LayoutReportPages(CReportTable& table) : m_table(table) {}

    int beginPrinting(QPainter& painter, QPrinter&) override
    {
        const int perPage = CReportTable::LayoutRowsPerPage(painter.device()->heightMM());
        // Rounds the division up and adds the layout page: 70 rows at 52 a page make 2 + 1 = 3
        // pages. An empty table still gives one page.
        return (m_table.GetRowCount() + perPage - 1) / perPage + 1;
    }
    void printPage(QPainter& painter, QPrinter&, const tw::print::PrintInfo& info) override
    {
        m_table.DrawLayoutReport(painter, &info);
    }

private:
    CReportTable& m_table;
};

// Runs pdftotext on a single page, given as both first and last, and takes the text from its
// standard output, which "-" selects.
QString PdfPageText(const QString& path, int page)
{
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {"-f", QString::number(page), "-l", QString::number(page), path, "-"});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

}

TEST(ReportTable, PrintedToPdfEachPageCarriesItsRows)
{
    // The program may not be installed, so the test is skipped then and does not fail.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is needed to read the printed pages back";
    tw::test::TempFolder folder;
    const QString path = folder.path() + "/report.pdf";
    // Seventy rows spill onto page 3 for any page size from 41 to 69 rows, so the test does not
    // depend on the printer's exact margins.
    CReportTable table = NumberedTable(70);
    LayoutReportPages pages(table);
    ASSERT_TRUE(tw::print::printToPdf(pages, path));

    // However many rows an A4 page takes, the first 41 fit on page 2 and row 69 is on page 3.
    const QString layoutPage = PdfPageText(path, 1);
    const QString firstRows = PdfPageText(path, 2);
    const QString lastRows = PdfPageText(path, 3);
    EXPECT_FALSE(layoutPage.contains("value"));
    // Rows 0 and 40 mark the span sure to be on page 2. No other text holds "value 40", whereas
    // "value 4" would match it as well.
    EXPECT_TRUE(firstRows.contains("value 0") && firstRows.contains("value 40"));
    EXPECT_FALSE(firstRows.contains("value 69"));
    EXPECT_TRUE(lastRows.contains("value 69"));
    EXPECT_FALSE(lastRows.contains("value 40"));
}
