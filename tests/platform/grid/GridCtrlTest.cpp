/*
 * Exercises the grid control from outside: through its item calls and Qt model, with simulated
 * mouse clicks, by grabbing its painted pixels and by printing it to PDF. A cell type and a grid
 * subclass override the hooks the control calls and count those calls, so the tests can tell
 * whether painting, clicks and footers got through. Several tests share one filled table whose
 * values follow from the row number, which makes the expected results computable by hand. Tests
 * that click or read pixels must first show the grid and wait for its window, and printing tests
 * set row and column sizes before they print.
 */
#include "platform/grid/GridCtrl.h"
#include "platform/print/PrintRun.h"

#include "fixtures/PrintedPage.h"
#include "fixtures/TempFolder.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QPrinter>
#include <QTest>
#include <gtest/gtest.h>

using namespace tw::grid;

namespace {

// A cell with a look of its own: a swatch of its colour, and it counts the
// clicks it gets.
class SwatchCell : public GridCellBase
{
public:
    // Fills the whole rectangle before drawing, so nothing painted there earlier shows around the
    // line. Each call raises the count that the click test reads to see that the grid used this
    // override.
    bool draw(QPainter& painter, int, int, const QRect& rect, bool) override
    {
        painter.fillRect(rect, Qt::white);
        painter.setPen(QPen(colour, 5));
        painter.drawLine(rect.left() + 7, rect.center().y(), rect.right() - 7, rect.center().y());
        ++draws;
        return true;
    }
    void onClick(const QPoint&) override { ++clicks; }
    void onDblClick(const QPoint&) override { ++doubleClicks; }

    QColor colour = Qt::darkGreen;
    int draws = 0;
    int clicks = 0;
    int doubleClicks = 0;
};

// A grid with a footer of its own and heading clicks noted.
class FooterGrid : public GridCtrl
{
public:
    using GridCtrl::GridCtrl;
    // Column numbers in the order the clicks came, so a test can check both which heading was hit
    // and how often.
    std::vector<int> headingClicks;
    int footers = 0;

protected:
    // The count stands for printed pages: the PDF test compares it with the page objects in the
    // file, so a footer missed or drawn twice on a page would show.
    void printFooter(QPainter& painter, const QRect& footerRect, const tw::print::PrintInfo& info) override
    {
        ++footers;
        painter.drawLine(footerRect.topLeft(), footerRect.topRight());
        painter.drawText(footerRect, Qt::AlignLeft | Qt::AlignBottom,
                         QStringLiteral("Printed page %1").arg(info.currentPage));
    }
    void onFixedRowClick(int, int column) override { headingClicks.push_back(column); }
};

// Makes a table of three columns with a heading in row 0 and `rows` pairs below it, so the grid
// has rows + 1 rows in all. Column 2 gets swatch cells, dark green in odd rows and red in even
// ones.
void fillPairs(GridCtrl& grid, int rows)
{
    grid.setColumnCount(3);
    grid.setFixedRowCount(1);
    grid.setRowCount(rows + 1);
    grid.setItemText(0, 0, "Pair");
    grid.setItemText(0, 1, "Average");
    grid.setItemText(0, 2, "(1) Jan 01 2024, 01:00:00AM");
    for (int row = 1; row <= rows; ++row) {
        grid.setItemText(row, 0, QStringLiteral("L%1 -> L%2").arg(row).arg(row + 1));
        // Confidences 10, 40, 70, ... wrap so that the order differs from the rows'.
        const int confidence = (row * 37) % 100;
        // Only %1 is a place marker; the last per cent sign stays as text, so row 1 reads "37.0%".
        // The bare number goes into the item data, where sorting can compare it as a number.
        grid.setItemText(row, 1, QStringLiteral("%1.0%").arg(confidence));
        grid.setItemData(row, 1, confidence);
        grid.setItemState(row, 1, StateReadOnly);
        auto* swatch = grid.setCellType<SwatchCell>(row, 2);
        swatch->colour = row % 2 ? Qt::darkGreen : Qt::red;
    }
}

}

TEST(GridCtrl, CellsKeepTextColoursDataAndStateAcrossACellTypeChange)
{
    // Three rows and two columns, of which row 0 and column 0 are fixed. Cell (2, 1) is therefore
    // an ordinary one.
    GridCtrl grid(nullptr, 3, 2, 1, 1);
    EXPECT_EQ(grid.getRowCount(), 3);
    EXPECT_TRUE(grid.getItemState(0, 1) & StateFixedRow);
    EXPECT_TRUE(grid.getItemState(2, 0) & StateFixedColumn);
    EXPECT_FALSE(grid.getCell(2, 1)->isFixed());

    // The "%s" must come back unchanged: cell text is plain text, not a format.
    ASSERT_TRUE(grid.setItemText(2, 1, "Fertig %s"));
    grid.setItemFgColour(2, 1, Qt::black);
    grid.setItemBkColour(2, 1, Qt::red);
    grid.setItemData(2, 1, 4711);
    grid.setItemState(2, 1, StateReadOnly);
    // Rows run from 0 to 2 here, so writing to row 3 is refused, and reading far outside gives an
    // empty string.
    EXPECT_FALSE(grid.setItemText(3, 0, "outside"));
    EXPECT_EQ(grid.getItemText(9, 9), QString());

    // Changing the type puts a new cell object in the place of the old one, so everything set
    // above has to be carried over to it. The returned pointer is the cell the grid now holds.
    auto* swatch = grid.setCellType<SwatchCell>(2, 1);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(grid.getCell(2, 1), swatch);
    EXPECT_EQ(swatch->grid(), &grid);
    EXPECT_EQ(swatch->text(), "Fertig %s");
    EXPECT_EQ(swatch->backColour(), QColor(Qt::red));
    EXPECT_EQ(grid.getItemData(2, 1), 4711);
    EXPECT_TRUE(swatch->isReadOnly());
    // The read-only state must also reach the Qt model, which is what views ask before they open
    // an editor. Cell (1, 1), left as it was, shows the difference.
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(2, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(grid.model()->flags(grid.model()->index(1, 1)) & Qt::ItemIsEditable);

    // The new row goes at the end, so its number is the old row count, 3. Its text lands in column
    // 0, which takes on the fixed state of that column.
    const int row = grid.insertRow("added");
    EXPECT_EQ(row, 3);
    EXPECT_EQ(grid.getItemText(3, 0), "added");
    EXPECT_TRUE(grid.getItemState(3, 0) & StateFixedColumn);
}

TEST(GridCtrl, SortsRowsBelowTheHeadingsByItemData)
{
    GridCtrl grid;
    fillPairs(grid, 5);
    // The comparison gives the ascending order; the last argument, false, turns it round to
    // descending.
    grid.sortItems([](qintptr a, qintptr b) { return a < b ? -1 : (a > b ? 1 : 0); }, 1, false);

    EXPECT_EQ(grid.getItemText(0, 1), "Average") << "the heading row stays";
    std::vector<qintptr> order;
    for (int row = 1; row < grid.getRowCount(); ++row)
        order.push_back(grid.getItemData(row, 1));
    // Rows 1 to 5 get (row * 37) % 100, which is 37, 74, 11, 48 and 85; these are the same values
    // from the largest down.
    EXPECT_EQ(order, (std::vector<qintptr>{85, 74, 48, 37, 11}));
    // Whole rows move: the pair of confidence 85 (row 5 before) came along.
    EXPECT_EQ(grid.getItemText(1, 0), "L5 -> L6");
    EXPECT_EQ(dynamic_cast<SwatchCell*>(grid.getCell(1, 2))->colour, QColor(Qt::darkGreen));
}

TEST(GridCtrl, ClicksReachTheCellOrTheHeadingHandler)
{
    FooterGrid grid;
    fillPairs(grid, 3);
    grid.resize(500, 200);
    grid.show();
    // Section positions and cell rectangles are only read once the window is up and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    // The heading row stays above the scrolling rows.
    QHeaderView* headings = grid.horizontalHeader();
    ASSERT_TRUE(headings->isVisible());
    // The header widget shows the heading row, so row 0 is hidden in the body and does not appear
    // twice.
    EXPECT_TRUE(grid.isRowHidden(0));
    const QPoint heading(headings->sectionViewportPosition(2) + 5, headings->height() / 2);
    const QPoint swatchPoint = grid.visualRect(grid.model()->index(2, 2)).center();
    QTest::mouseClick(headings->viewport(), Qt::LeftButton, {}, heading);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, swatchPoint);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, swatchPoint);

    // Exactly one entry: the clicks on the swatch must not be taken for heading clicks.
    EXPECT_EQ(grid.headingClicks, std::vector<int>{2});
    auto* swatch = dynamic_cast<SwatchCell*>(grid.getCell(2, 2));
    // A lower bound, because the double click may bring a single click of its own besides the
    // separate one before it.
    EXPECT_GE(swatch->clicks, 1);
    EXPECT_EQ(swatch->doubleClicks, 1);
    EXPECT_GT(swatch->draws, 0) << "the cell paints itself on screen";
}

TEST(GridCtrl, DrawsTheGridLinesItIsAskedFor)
{
    using Lines = GridCtrl::GridLines;
    const QColor line(192, 192, 192);
    const QColor white(Qt::white);
    // The colours expected on the last pixel row and the last pixel column of the top left cell.
    struct Case {
        Lines lines;
        QColor bottomEdge;
        QColor rightEdge;
    };
    for (const Case& row : {Case{Lines::Both, line, line}, Case{Lines::Horizontal, line, white},
                            Case{Lines::Vertical, white, line}, Case{Lines::None, white, white}}) {
        GridCtrl grid(nullptr, 3, 3);
        grid.setGridLines(row.lines);
        // With cells of 50 by 30, the first one covers x 0 to 49 and y 0 to 29. Its horizontal
        // line is therefore looked for at y = 29, its vertical one at x = 49, and (25, 15) lies
        // well inside.
        for (int index = 0; index < 3; ++index) {
            grid.setColumnWidth(index, 50);
            grid.setRowHeight(index, 30);
        }
        grid.resize(200, 120);
        grid.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        // The viewport alone is grabbed, so the coordinates start at the first cell, without frame
        // or headers.
        const QImage image = grid.viewport()->grab().toImage();
        EXPECT_EQ(image.pixelColor(25, 29), row.bottomEdge) << int(row.lines);
        EXPECT_EQ(image.pixelColor(49, 15), row.rightEdge) << int(row.lines);
        EXPECT_EQ(image.pixelColor(25, 15), white) << "the cell itself";
    }
}

TEST(GridCtrl, PrintsEveryRowToPdfWithTheFooterOnEachPage)
{
    tw::test::TempFolder folder;
    FooterGrid grid;
    fillPairs(grid, 120);
    grid.resize(600, 400);
    for (int row = 0; row < grid.getRowCount(); ++row)
        grid.setRowHeight(row, 28);
    grid.setColumnWidth(0, 200);
    grid.setColumnWidth(1, 120);
    grid.setColumnWidth(2, 280);

    const QString path = folder.path() + "/matrix.pdf";
    ASSERT_TRUE(tw::print::printToPdf(grid, path));
    QFile pdf(path);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // 120 rows of 28 pixels do not fit on one A4 or Letter page.
    EXPECT_GT(grid.footers, 1);
    // "/Type /Page" is also the start of "/Type /Pages", the page tree's nodes, so those are taken
    // off again: 4 matches with 1 tree node leave 3 pages.
    EXPECT_EQ(bytes.count("/Type /Page") - bytes.count("/Type /Pages"), grid.footers);
    // Keeps the PDF for looking at by eye. QFile::copy does not overwrite, so a file already at
    // that path stays.
    if (qEnvironmentVariableIsSet("TW_KEEP_PRINT"))
        QFile::copy(path, qEnvironmentVariable("TW_KEEP_PRINT"));
}

// A grid prints on paper turned the way it takes the fewest pages, and of two
// ways alike the way it prints largest. While its text stays legible it goes
// whole on one page, filling the page across or down; a grid too long for
// that prints at its size on the screen over several pages.
TEST(GridCtrl, PrintsFillingThePageTurnedTheWayTheGridFits)
{
    tw::test::TempFolder folder;
    const struct
    {
        int rows;
        int columnWidth;
        QPageLayout::Orientation orientation;
        bool onePage;
    } table[] = {
        {4, 250, QPageLayout::Landscape, true},   // wide and short
        {40, 60, QPageLayout::Portrait, true},    // narrow and long: one page only upright
        {400, 200, QPageLayout::Portrait, false}, // too long for one page: upright takes fewer
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.rows);
        FooterGrid grid;
        fillPairs(grid, row.rows);
        for (int r = 0; r < grid.getRowCount(); ++r)
            grid.setRowHeight(r, 28);
        for (int column = 0; column < grid.getColumnCount(); ++column)
            grid.setColumnWidth(column, row.columnWidth);
        // The size in screen pixels, heading row included: 4 pairs at a column width of 250 make
        // 750 by 140, and 40 pairs at 60 make 180 by 1148.
        const QSizeF gridSize(3.0 * row.columnWidth, 28.0 * grid.getRowCount());

        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(folder.filePath("grid.pdf"));
        EXPECT_EQ(grid.fittingOrientation(printer), row.orientation);
        // The orientation has to be set before printing begins, as the pages are counted for the
        // printer's page as it then lies.
        printer.setPageOrientation(row.orientation);
        QPainter unused;
        const int pages = grid.beginPrinting(unused, printer);
        const double scale = grid.printScale();
        const QSizeF page = printer.pageLayout().paintRectPixels(printer.resolution()).size();
        // Two text lines at the foot of the page are kept for the footer, so rows can only fill
        // the height above them.
        const double footer = 2 * QFontMetrics(QFont(), &printer).height();
        const double across = gridSize.width() * scale / page.width();
        const double down = gridSize.height() * scale / (page.height() - footer);
        // Font pixels times the scale are printer dots; divided by dots per inch and times 72 they
        // are points. For example, 13 pixels at scale 12.5 on a 1200 dpi printer give 9.75 points.
        const double textPoints = QFontInfo(grid.font()).pixelSize() * scale / printer.resolution() * 72.0;
        EXPECT_GE(textPoints, GridCtrl::kLegiblePoints);
        EXPECT_LE(across, 1.0 + 1e-9) << "nothing cut off";
        if (row.onePage) {
            EXPECT_EQ(pages, 1);
            EXPECT_LE(down, 1.0 + 1e-9);
            // The larger share must be the whole page: a smaller one would mean the grid could
            // have been printed larger.
            EXPECT_NEAR(std::max(across, down), 1.0, 1e-9) << "the page filled one way";
        } else {
            EXPECT_GT(pages, 1);
            // Printer dots per screen pixel: 1200 dpi against a 96 dpi screen gives 12.5.
            EXPECT_DOUBLE_EQ(scale, double(printer.resolution()) / grid.logicalDpiX()) << "the screen's size";
        }
    }
}

// A grid too wide to stay legible across one page spreads its columns over
// pages side by side, its fixed column leading each; every other column
// prints once, whole, and no text shrinks below the legible size.
TEST(GridCtrl, AGridTooWideForOnePageSpreadsItsColumnsOverPagesLedByTheFixedOne)
{
    if (!tw::test::PrintedPage::ToolsFound())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to read the printed pages back";
    tw::test::TempFolder folder;
    GridCtrl grid(nullptr, 5, 13, 1, 1);
    QStringList headings;
    for (int column = 0; column < grid.getColumnCount(); ++column) {
        headings << (column == 0 ? QStringLiteral("Pair") : QStringLiteral("C%1").arg(column));
        grid.setItemText(0, column, headings.last());
        grid.setColumnWidth(column, 300);
    }
    const QString pdf = folder.filePath("wide.pdf");
    ASSERT_TRUE(tw::print::printToPdf(grid, pdf));
    if (qEnvironmentVariableIsSet("TW_KEEP_PRINT"))
        QFile::copy(pdf, qEnvironmentVariable("TW_KEEP_PRINT"));
    // Prints nothing; it only supplies the page margins that the words must keep within.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QStringList printed;
    int pages = 0;
    // `pages` counts the pages already read, so the next one to load is pages + 1. The loop ends
    // at the first page that cannot be had, with the count complete.
    for (tw::test::PrintedPage page(pdf, 1, 30); !page.isNull(); page = tw::test::PrintedPage(pdf, ++pages + 1, 30)) {
        SCOPED_TRACE(pages + 1);
        const QRectF printable =
            QRectF(QPointF(0, 0), page.size()).marginsRemoved(printer.pageLayout().margins(QPageLayout::Point));
        QStringList words;
        for (const tw::test::PrintedPage::Word& word : page.words()) {
            if (!headings.contains(word.text))
                continue;
            words << word.text;
            EXPECT_TRUE(printable.contains(word.box)) << word.text.toStdString();
            EXPECT_GE(word.box.height(), 1.1 * GridCtrl::kLegiblePoints) << word.text.toStdString();
        }
        // Stops the test here, since first() below must not be called on an empty list.
        ASSERT_FALSE(words.isEmpty());
        EXPECT_EQ(words.first(), QStringLiteral("Pair"));
        printed << words.mid(1);
    }
    EXPECT_GT(pages, 1);
    // The lists are compared whole, so a column left out, printed twice or out of order fails: C1
    // to C12 must follow one another across the pages.
    EXPECT_EQ(printed, headings.mid(1)) << "each other column once, in order";
}

TEST(GridCtrl, CopiesSelectionsAndPastesIntoEditableCellsOnly)
{
    GridCtrl grid(nullptr, 4, 3, 1, 1);
    grid.setItemState(2, 2, StateReadOnly);
    // Pasting from the corner lays the text over the whole grid and returns the number of cells
    // written. Rows 1 to 3 by columns 1 and 2 are 6 cells, less the read-only one at (2, 2), which
    // gives 5; "beyond" falls below the last row and is dropped.
    EXPECT_EQ(grid.pasteText(0, 0, "a\tb\tc\r\nd\te\tf\r\ng\th\ti\r\nj\tk\tl\r\nbeyond\r\n"), 5);
    EXPECT_EQ(grid.getItemText(0, 1), "") << "heading row untouched";
    EXPECT_EQ(grid.getItemText(1, 0), "") << "heading column untouched";
    EXPECT_EQ(grid.getItemText(1, 1), "e");
    EXPECT_EQ(grid.getItemText(2, 2), "") << "read-only cell untouched";
    EXPECT_EQ(grid.getItemText(3, 2), "l");

    grid.selectionModel()->select(QItemSelection(grid.model()->index(1, 1), grid.model()->index(2, 2)),
                                  QItemSelectionModel::Select);
    // Tabs part the cells and CR LF ends every row, the last one too. The empty cell (2, 2) still
    // gets its tab, so columns stay aligned when the text is pasted elsewhere.
    EXPECT_EQ(grid.selectedText(), "e\tf\r\nh\t\r\n");
}
