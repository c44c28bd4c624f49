/*
 * Checks how a job's pipe layout and its report table come out on paper: page counts, footers,
 * scale, page ranges and the print preview. A test fills the document where it needs a network,
 * opens the layout frame over it and prints through the view. Finished PDFs are read back with the
 * poppler command line tools, so the checks rest on the file itself. The zoom mode is part of the
 * shared application settings and is set before the print or scale call it concerns. Modal dialogs
 * are answered by timers queued before the command that opens them.
 */
#include "layout/ui/PipeLayoutFrame.h"
#include "layout/ui/PipeLayoutView.h"
#include "common/ui/AppStatusBar.h"
#include "fixtures/Picture.h"

#include "common/AppSettings.h"
#include "document/LoggerData.h"
#include "document/ModelTestSupport.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/LayoutRenderer.h"
#include "tools/demojob/DemoJobMaker.h"
#include "fixtures/PrintedPage.h"
#include "fixtures/ScriptedMessages.h"
#include "fixtures/TempFolder.h"

#include "../document/PipeDatabaseFixture.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// Waits for the program and returns its standard output as text. The exit code is not looked at: a
// program that cannot be started gives an empty string, which the callers' checks then fail on.
QString RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Reads the count from the "Pages:" line of pdfinfo; mid(6) drops those six characters and the
// padding is trimmed.
int PdfPages(const QString& path)
{
    const QString info = RunTool(QStringLiteral("pdfinfo"), {path});
    for (const QString& line : info.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    // No such line, as when the tool or the file is missing: -1 equals no real page count.
    return -1;
}

// Loggers "1" and "2" at (100, 100) and (700, 100) joined through a row of
// joins: `pipes` pipes in all, so the report has a row for each.
class LayoutPrintTest : public ::testing::Test
{
protected:
    LayoutPrintTest() : job(new CBellvaneDoc)
    {
        GetAppSettings()->LoadDefaultsAndConfig();
        // The words are given fixed texts so that the footer and the error message can be
        // recognised. The tests look for the part before %s only.
        settings.SetWord(65, "Printed %s");
        settings.SetWord(229, "Error");
        settings.SetWord(498, "Printing could not be started.");
        // Nothing is saved here; the path gives the job the file name expected in the footer of
        // each page.
        job->SetPathName(folder.filePath(QStringLiteral("site1.twd")));
    }
    ~LayoutPrintTest() override
    {
        if (job)
            job->OnCloseDocument();
    }

    // Makes pipes - 1 joins with a pipe leading to each, then a last pipe to logger 2. For 3 pipes
    // the joins are at (300, 140) and (500, 100); a count below 2 still gives one pipe.
    void MakeNetwork(int pipes)
    {
        CPipeNetwork& network = job->GetPipeNetwork();
        for (const auto& [id, x] : {std::pair{QByteArray("1"), 100}, std::pair{QByteArray("2"), 700}}) {
            CLoggerData* logger = nullptr;
            job->GetLoggerMap().GetOrAddLogger(id, logger);
            logger->onLayout = 1;
            logger->x = x;
            logger->y = 100;
        }
        PipeEnd previous(QByteArray("1"));
        for (int i = 1; i < pipes; ++i) {
            // Multiplying before dividing keeps the joins spread over the full width: with 70
            // pipes, 600 * 69 / 70 is 591, while 600 / 70 * 69 would give just 552. Odd joins are
            // set 40 lower, so the row zigzags.
            network.joins[qint16(i)] = CLayoutPoint{100 + 600 * i / pipes, 100 + (i % 2) * 40};
            PipeRecord pipe;
            pipe.endA = previous;
            pipe.endB = PipeEnd(qint16(i));
            pipe.length = 10;
            pipe.soundVelocity = 1200;
            network.AddPipe(pipe);
            previous = pipe.endB;
        }
        // Closes the row at logger 2. It lies outside the loop because its far end is a logger,
        // not a join.
        PipeRecord last;
        last.endA = previous;
        last.endB = PipeEnd(QByteArray("2"));
        last.length = 10;
        last.soundVelocity = 1200;
        network.AddPipe(last);
    }

    // Also keeps the frame for tests that look at its bars. Tests that need a network or an opened
    // file set that up first.
    CPipeLayoutView* OpenView()
    {
        frame = CPipeLayoutFrame::Open(*job, nullptr);
        frame->resize(700, 500);
        return frame->GetView();
    }

    tw::test::ScopedModelSettings settings;
    tw::test::ScopedPipeDatabase database;
    tw::test::ScriptedMessages messages;
    tw::test::TempFolder folder;
    QPointer<CBellvaneDoc> job;
    CPipeLayoutFrame* frame = nullptr;
};

// 70 pipes need more rows than the 55 a page holds, so the table has to run over more than one
// page.
TEST_F(LayoutPrintTest, AJobPrintsItsLayoutThenItsTablesEachPageWithTheFooter)
{
    MakeNetwork(70);
    CPipeLayoutView* view = OpenView();
    const QString pdf = folder.filePath(QStringLiteral("layout.pdf"));
    ASSERT_TRUE(view->PrintToPdf(pdf));
    // A4 (297 mm) holds (297 - 18) / 5 = 55 rows a page.
    const int rows = view->GetReport().GetRowCount();
    ASSERT_GT(rows, 70);
    // One layout page plus the rows divided by 55, rounded up: 110 rows need 2 table pages, 111
    // need 3.
    const int expected = 1 + (rows + 54) / 55;
    EXPECT_EQ(PdfPages(pdf), expected);
    // pdftotext ends each page with a form feed, so piece n of the split is the text of page n +
    // 1. The "-" sends the text to standard output.
    const QStringList pages = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).split(QLatin1Char('\f'));
    // value() gives an empty string past the end of the list, so a lost page fails the check
    // instead of stopping the program.
    for (int page = 0; page < expected; ++page) {
        EXPECT_TRUE(pages.value(page).contains(QStringLiteral("site1.twd"))) << "page " << page + 1;
        EXPECT_TRUE(pages.value(page).contains(QStringLiteral("Printed "))) << "page " << page + 1;
    }
    // The layout page numbers the pipes as the table lists them.
    EXPECT_TRUE(pages.value(0).contains(QStringLiteral("P1")));
    EXPECT_TRUE(pages.value(1).contains(QStringLiteral("P1")));
    EXPECT_TRUE(pages.value(expected - 1).contains(QStringLiteral("P70")));
    const QString png = folder.filePath(QStringLiteral("page"));
    // pdftoppm adds the page number to the given prefix, hence "-1.png" below. With ten pages or
    // more it would pad the number to "-01".
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-png"), pdf, png});
    const QImage first(png + QStringLiteral("-1.png"));
    ASSERT_FALSE(first.isNull());
    // TW_KEEP_PRINT_PAGES=1 keeps the first pages in /tmp for a look.
    if (qEnvironmentVariableIsSet("TW_KEEP_PRINT_PAGES"))
        RunTool(QStringLiteral("cp"), {png + QStringLiteral("-1.png"), png + QStringLiteral("-2.png"), QStringLiteral("/tmp")});
}

// The demo job's layout on page 1. Fitted to the page ("Pipe Layout Printer
// Zoom Mode" 0) it fills the layout's part of the page across or down, with
// every pipe and logger on it; at full size (1) it prints as large as the
// screen shows it at zoom 100.
TEST_F(LayoutPrintTest, FittedTheDemoLayoutFillsItsPageAndAtFullSizeKeepsTheScreensSize)
{
    if (!tw::test::PrintedPage::ToolsFound())
        GTEST_SKIP() << "pdftoppm and pdftotext (poppler-utils) are needed to read the printed page back";
    // The demo job is written to the temporary folder and opened into the fixture's document
    // before the view is made.
    const QString demo = folder.filePath(QStringLiteral("demo.twd"));
    QString error;
    ASSERT_TRUE(CDemoJobMaker().Write(demo, &error)) << error.toStdString();
    ASSERT_TRUE(job->OnOpenDocument(demo));
    CPipeLayoutView* view = OpenView();
    // A separate renderer with the same settings measures the layout in its own units, which gives
    // the scale to expect independently of the print.
    CLayoutRenderer renderer(job->GetPipeNetwork(), job->GetLoggerMap(), LayoutStyle::FromSettings(GetAppSettings()));
    const QRect bounds = renderer.MeasureBounds(true);
    ASSERT_FALSE(bounds.isEmpty());
    QStringList names;
    for (int pipe = 1; pipe <= job->GetPipeNetwork().pipes.size(); ++pipe)
        names << QStringLiteral("P%1").arg(pipe);
    for (const CDemoJobMaker::Pipe& pipe : CDemoJobMaker::Pipes())
        names << QString::fromLatin1(pipe.endA) << QString::fromLatin1(pipe.endB);
    // Pipes that meet share an end, so names occur more than once in the list.
    names.removeDuplicates();
    names.removeAll(QStringLiteral("J0"));

    // Nothing is printed on this one; it is only asked for its page margins.
    QPrinter printer(QPrinter::HighResolution);
    QRect fitted;
    // The order matters: the full-size pass is measured against the size the fitted pass leaves in
    // `fitted`.
    for (const int mode : {CPipeLayoutView::kPrintFitToPage, CPipeLayoutView::kPrintFullSize}) {
        SCOPED_TRACE(mode);
        GetAppSettings()->pipeLayoutPrinterZoomMode = mode;
        const QString pdf = folder.filePath(QStringLiteral("layout%1.pdf").arg(mode));
        ASSERT_TRUE(view->PrintToPdf(pdf));
        const tw::test::PrintedPage page(pdf, 1, 60);
        ASSERT_FALSE(page.isNull());
        if (qEnvironmentVariableIsSet("TW_KEEP_PRINT_PAGES"))
            page.image().save(QStringLiteral("/tmp/layout-mode%1.png").arg(mode));
        const QRectF paper(QPointF(0, 0), page.size());
        const QRectF printable = paper.marginsRemoved(printer.pageLayout().margins(QPageLayout::Point));
        // Points per millimetre, as the page is measured in points of 1/72 inch.
        const double mm = 72.0 / 25.4;
        // The layout's part of the page keeps the printable area's top left corner and gives up 5
        // mm at the right and the footer's height at the bottom.
        const QRectF layoutArea(printable.topLeft(), printable.size() - QSizeF(5 * mm, CReportTable::kLayoutFooterMm * mm));
        const QRect layout = page.inkBounds(page.toPixels(layoutArea));
        const QRect area = page.toPixels(layoutArea);
        if (mode == CPipeLayoutView::kPrintFitToPage) {
            // One direction is enough: a layout of another shape than the page fills it either
            // across or down.
            EXPECT_TRUE(layout.width() >= 0.85 * area.width() || layout.height() >= 0.85 * area.height())
                << layout.width() << " x " << layout.height() << " of " << area.width() << " x " << area.height();
            fitted = layout;
        } else {
            // Points per layout pixel: the screen's size against the fitted one.
            const double fit = std::min(layoutArea.width() / bounds.width(), layoutArea.height() / bounds.height());
            // At a screen of 96 dots an inch a pixel is 72 / 96 = 0.75 points. If fitting gave 0.5
            // points a pixel, full size must come out 1.5 times as large.
            const double ratio = 72.0 / view->logicalDpiX() / fit;
            EXPECT_NEAR(layout.width(), fitted.width() * ratio, 2.0);
            EXPECT_NEAR(layout.height(), fitted.height() * ratio, 2.0);
        }
        // Each name found within the layout's area is struck off, so a failure lists exactly the
        // labels that were not printed there.
        QStringList missing = names;
        for (const tw::test::PrintedPage::Word& word : page.words()) {
            // A label's box runs to its advance, a little past its ink.
            if (layoutArea.adjusted(-1, -1, 1, 1).contains(word.box))
                missing.removeAll(word.text);
        }
        EXPECT_EQ(missing, QStringList()) << "every pipe and logger on the page";
    }
}

// No network is made, yet the report still takes a page of its own after the layout page.
TEST_F(LayoutPrintTest, AnEmptyJobPrintsABlankLayoutPageAndOneTablePage)
{
    CPipeLayoutView* view = OpenView();
    const QString pdf = folder.filePath(QStringLiteral("empty.pdf"));
    ASSERT_TRUE(view->PrintToPdf(pdf));
    EXPECT_EQ(PdfPages(pdf), 2);
}

TEST_F(LayoutPrintTest, PageCountsFromTheRowsAPageHolds)
{
    MakeNetwork(3);
    CPipeLayoutView* view = OpenView();
    QPainter painter;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("count.pdf")));
    // Called before the row count is read, as the heights in the table below are worked out from
    // that count.
    view->beginPrinting(painter, printer);
    const int rows = view->GetReport().GetRowCount();
    // A page holds (height - 18) / 5 rows in whole numbers: one at 23 mm, none at 10 mm. Each
    // count includes the layout page.
    const struct { int heightMm; int pages; } table[] = {
        {297, 2},                       // a few rows: one table page
        {18 + 5 * rows, 2},             // exactly full: no trailing blank page
        {18 + 5 * (rows - 1), 3},       // one row over
        {23, 1 + rows},                 // one row a page
        {10, 1},                        // no row fits: the layout alone
    };
    for (const auto& row : table)
        EXPECT_EQ(view->PageCount(row.heightMm), row.pages) << row.heightMm;
}

// At 6 printer dots per screen dot, 100 units take 600 of 10000 and fit. 1000 units would take
// 6000 of 2000, so the smaller of 2000 / 1000 and 2000 / 500 is used, which is 2.
TEST_F(LayoutPrintTest, FullSizeFollowsTheScreenUnlessItDoesNotFit)
{
    CPipeLayoutView* view = OpenView();
    // Taken from the view, so the expected scales hold whatever the display's resolution.
    const int screen = view->logicalDpiX();
    GetAppSettings()->pipeLayoutPrinterZoomMode = CPipeLayoutView::kPrintFullSize;
    // A small layout on a large page: the printer's dots per screen dot.
    EXPECT_DOUBLE_EQ(view->PrintScale({100, 100}, {10000, 10000}, 6 * screen, 6 * screen), 6.0);
    // Too large for the page: fitted after all.
    EXPECT_DOUBLE_EQ(view->PrintScale({1000, 500}, {2000, 2000}, 6 * screen, 6 * screen), 2.0);
    // Fitting also enlarges: 10000 / 100 gives 100, far above the screen's size.
    GetAppSettings()->pipeLayoutPrinterZoomMode = CPipeLayoutView::kPrintFitToPage;
    EXPECT_DOUBLE_EQ(view->PrintScale({100, 100}, {10000, 10000}, 6 * screen, 6 * screen), 100.0);
}

TEST_F(LayoutPrintTest, APrintThatCannotStartIsReportedAndAPageRangeIsHonoured)
{
    MakeNetwork(3);
    CPipeLayoutView* view = OpenView();
    {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The folder does not exist, so the printer cannot open its output file.
        printer.setOutputFileName(folder.filePath(QStringLiteral("no such folder/x.pdf")));
        // Announced beforehand, because the message comes up inside PrintOn.
        messages.expectMessage(QStringLiteral("Printing could not be started."));
        EXPECT_FALSE(view->PrintOn(printer));
    }
    // Cancel in the print dialog prints nothing and shows nothing.
    bool asked = false;
    QTimer::singleShot(0, [&asked] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        asked = true;
        dialog->reject();
    });
    // True means that the command was handled, not that something was printed: the dialog is
    // cancelled here.
    EXPECT_TRUE(view->handleCommand(CPipeLayoutView::kCommandPrint));
    EXPECT_TRUE(asked);
    const QString pdf = folder.filePath(QStringLiteral("range.pdf"));
    {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPrintRange(QPrinter::PageRange);
        // Page 2 is the first table page, so the file holds that page alone, without the layout.
        printer.setFromTo(2, 2);
        EXPECT_TRUE(view->PrintOn(printer));
    }
    EXPECT_EQ(PdfPages(pdf), 1);
    EXPECT_FALSE(RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).contains(QStringLiteral("P1 ")));
}

TEST_F(LayoutPrintTest, PreviewShowsThePrintedPagesAndLeavesTheFrameAsItWas)
{
    MakeNetwork(70);
    CPipeLayoutView* view = OpenView();
    frame->show();
    ASSERT_TRUE(frame->IsSideListShown());
    // These start at values that fail, so the checks after the command also prove that the timer
    // reached the dialog.
    int previewPages = -1;
    bool barsHidden = false;
    bool sideListHidden = false;
    bool maximised = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* pages = dialog->findChild<QPrintPreviewWidget*>();
        ASSERT_NE(pages, nullptr);
        // Has the preview generate its pages now, so that the count read next is complete.
        pages->updatePreview();
        previewPages = pages->pageCount();
        // isHidden() tells whether the bar itself was hidden, where isVisible() would also depend
        // on its parent window.
        barsHidden = frame->GetToolBar()->isHidden() && frame->GetStatusBar()->isHidden();
        sideListHidden = !frame->IsSideListShown();
        maximised = frame->isMaximized();
        EXPECT_TRUE(view->IsPreviewActive());
        if (qEnvironmentVariableIsSet("TW_KEEP_PRINT_PAGES"))
            tw::test::SavePicture(*dialog, QStringLiteral("layout-preview"));
        // Closes the preview, which lets the command below return and the frame be put back.
        dialog->reject();
    });
    EXPECT_TRUE(view->handleCommand(CPipeLayoutView::kCommandPrintPreview));
    const QString pdf = folder.filePath(QStringLiteral("layout.pdf"));
    ASSERT_TRUE(view->PrintToPdf(pdf));
    // The same job is printed after the preview, and both must come to the same number of pages.
    EXPECT_EQ(previewPages, PdfPages(pdf));
    EXPECT_TRUE(barsHidden);
    EXPECT_TRUE(sideListHidden);
    EXPECT_TRUE(maximised);
    // Afterwards the frame is as it was.
    EXPECT_FALSE(view->IsPreviewActive());
    EXPECT_FALSE(frame->isMaximized());
    EXPECT_TRUE(frame->IsSideListShown());
    EXPECT_FALSE(frame->GetToolBar()->isHidden());
    EXPECT_FALSE(frame->GetStatusBar()->isHidden());
}

}
