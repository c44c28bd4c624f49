// Printing of the layout view: page 1 the layout, later pages the pipe and
// leak-result tables, each page with its footer.
#include "layout/ui/PipeLayoutView.h"

#include "common/AppSettings.h"
#include "common/ui/AppStatusBar.h"
#include "common/DrawingFunctions.h"
#include "correlation/ui/CorrelationWindowServices.h"
#include "correlation/ui/PrintGrid.h"
#include "document/ui/BellvaneDoc.h"
#include "layout/LayoutRenderer.h"
#include "layout/ui/LayoutWords.h"
#include "layout/ui/PipeLayoutFrame.h"
#include "platform/print/PrintRun.h"
#include "platform/text/CheckedFormat.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QToolBar>

#include <algorithm>

namespace {

constexpr int kWordPrinted = 65;
constexpr int kWordPrintFailed = 498;
constexpr double kLogoWidthMm = 80;
constexpr double kLogoHeightMm = 10;
constexpr double kFooterTextMm = 3;
// Taken off the printable width only; the height gives up the footer band instead.
constexpr double kLayoutMarginMm = 5;

}

// One page for the layout plus the table pages, rounded up: 25 rows at 10 to a page give 3 table
// pages, 4 in all. An empty report still gets one table page, so the count is then 2.
int CPipeLayoutView::PageCount(int pageHeightMm) const
{
    const int perPage = CReportTable::LayoutRowsPerPage(pageHeightMm);
    // A page too short for one row prints the layout alone.
    if (perPage <= 0)
        return 1;
    const int rows = m_report.GetRowCount();
    return 1 + std::max(1, (rows + perPage - 1) / perPage);
}

// Refills the report before counting, so the page count matches the rows that printPage() draws
// from m_report.
int CPipeLayoutView::beginPrinting(QPainter&, QPrinter& printer)
{
    FillReport();
    return PageCount(printer.heightMM());
}

// Clearing first keeps rows from piling up, as both Print() and beginPrinting() call this. Without
// a document the report is left empty.
void CPipeLayoutView::FillReport()
{
    m_report.Clear();
    if (!m_document)
        return;
    m_document->GetPipeNetwork().FillPipeReport(m_report);
    m_document->GetPipeNetwork().FillResultReport(m_report);
}

void CPipeLayoutView::printPage(QPainter& painter, QPrinter& printer, const tw::print::PrintInfo& info)
{
    if (info.currentPage == 1)
        PrintLayoutPage(painter, printer);
    else
        m_report.DrawLayoutReport(painter, &info);
    // Drawn after the page's content, so that the footer's white band covers anything that reaches
    // into it.
    DrawPageFooter(painter);
}

// Returns one factor for both axes, which keeps the layout's proportions. For bounds of 500 x 250
// and a printable area of 4000 x 3000, sx is 8 and sy is 12, so fit to page gives 8. At full size,
// with a 600 dpi printer and a 96 dpi screen, both are capped at 6.25 and the result is 6.25. The
// bounds must not be empty, since they are divisors; PrintLayoutPage() checks that before calling.
double CPipeLayoutView::PrintScale(const QSize& bounds, const QSize& printable, int printerDpiX, int printerDpiY) const
{
    const double sx = double(printable.width()) / bounds.width();
    const double sy = double(printable.height()) / bounds.height();
    // Without settings the full-size rule below applies.
    const CAppSettings* settings = GetAppSettings();
    if (settings && settings->pipeLayoutPrinterZoomMode == kPrintFitToPage)
        return std::min(sx, sy);
    // Full size: as the screen shows it at zoom 100, unless that does not fit.
    return std::min(std::min(sx, double(printerDpiX) / logicalDpiX()), std::min(sy, double(printerDpiY) / logicalDpiY()));
}

void CPipeLayoutView::PrintLayoutPage(QPainter& painter, QPrinter& printer)
{
    if (!m_document)
        return;
    CLayoutRenderer renderer(m_document->GetPipeNetwork(), m_document->GetLoggerMap(),
                             LayoutStyle::FromSettings(GetAppSettings()));
    const QRect bounds = renderer.MeasureBounds(true);
    // Nothing drawn: the page stays blank above its footer.
    if (bounds.isEmpty())
        return;
    const QSize printable = MillimetresToDeviceUnits(
        printer, QSizeF(printer.widthMM() - kLayoutMarginMm, printer.heightMM() - CReportTable::kLayoutFooterMm));
    const double scale = PrintScale(bounds.size(), printable, printer.logicalDpiX(), printer.logicalDpiY());
    painter.save();
    // Set before the scaling, so the clip rectangle is in device pixels and keeps the layout out
    // of the margin and the footer.
    painter.setClipRect(QRect(QPoint(0, 0), printable));
    painter.scale(scale, scale);
    // QPainter applies the latest transformation to a point first, so the layout is shifted in its
    // own units and then scaled. With bounds starting at x = 50 and a scale of 4, x = 60 lands on
    // (60 - 50) * 4 = 40, and the top left corner of the bounds lands on the page origin.
    painter.translate(-bounds.topLeft());
    DrawPaperLayout(painter, renderer, *m_document);
    painter.restore();
}

void CPipeLayoutView::DrawPaperLayout(QPainter& painter, CLayoutRenderer& renderer, CBellvaneDoc& document)
{
    // The renderer is given this object's address, so it is declared outside the if and lasts
    // until DrawPaper() has returned.
    CPicture picture;
    const CPipeNetwork& network = document.GetPipeNetwork();
    // The file is read only when the background is switched on. If it cannot be loaded, the layout
    // is drawn without it.
    if (network.backgroundShown && picture.LoadFromFile(QFile::decodeName(network.backgroundPath)))
        renderer.SetBackground(&picture, CLayoutViewModel::PictureExtent(
                                             picture.GetSizeInPixels(),
                                             CPipeNetwork::BoundedBackgroundPercent(network.backgroundHorizontalScale),
                                             CPipeNetwork::BoundedBackgroundPercent(network.backgroundVerticalScale)));
    renderer.DrawPaper(painter);
}

void CPipeLayoutView::DrawPageFooter(QPainter& painter)
{
    const QPaintDevice& device = *painter.device();
    const QSize logo = MillimetresToDeviceUnits(device, QSizeF(kLogoWidthMm, kLogoHeightMm));
    // At least one pixel, because QFont::setPixelSize() needs a size above zero.
    const int textHeight = std::max(1, MillimetresToDeviceUnits(device, QSizeF(kFooterTextMm, kFooterTextMm)).height());
    const int width = device.width();
    const int height = device.height();
    painter.save();
    // The footer is placed in raw device pixels from the bottom edge, so a transformation or clip
    // left on the painter must not apply. The save and restore around it give the caller its state
    // back.
    painter.resetTransform();
    painter.setClipping(false);
    painter.fillRect(QRect(0, height - logo.height(), width, logo.height()), Qt::white);
    painter.drawImage(QRect(width - logo.width(), height - logo.height(), logo.width(), logo.height()),
                      CPrintGrid::MakeLogo());
    painter.setPen(QPen(Qt::black, 1));
    painter.drawLine(0, height - logo.height(), width, height - logo.height());
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(textHeight);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    const QString path = m_document ? m_document->GetPathName() : QString();
    painter.drawText(QRect(10, height - textHeight, width - logo.width() - 10, textHeight),
                     Qt::AlignLeft | Qt::AlignTop, path);
    const QByteArray printed = tw::text::formatChecked(LayoutWordBytes(kWordPrinted),
                                                       {CDataConvert::FormatDateText(QDateTime::currentDateTime())});
    painter.drawText(QRect(10, height - int(2.5 * textHeight), width - logo.width() - 10, textHeight),
                     Qt::AlignLeft | Qt::AlignTop, tw::text::decodeCp1252(printed));
    painter.restore();
}

// Shows no message of its own; the caller gets the result and decides what to report, unlike
// PrintOn().
bool CPipeLayoutView::PrintToPdf(const QString& path)
{
    return tw::print::printToPdf(*this, path);
}

void CPipeLayoutView::ReportPrintFailure()
{
    tw::ui::messageService().showMessage(LayoutWord(kWordErrorCaption), LayoutWord(kWordPrintFailed),
                                         tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::None, this);
}

void CPipeLayoutView::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    // PageCount() counts the rows of m_report, so the report must be filled before the dialog's
    // page range is set.
    FillReport();
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, PageCount(printer.heightMM()));
    if (dialog.exec() == QDialog::Accepted)
        PrintOn(printer);
}

bool CPipeLayoutView::PrintOn(QPrinter& printer)
{
    if (tw::print::printDocument(*this, printer))
        return true;
    ReportPrintFailure();
    return false;
}

// Rearranges the frame for the preview, runs it, then undoes the changes. The steps after
// printPreview() rely on the values saved before it, and m_previewActive stays true from before
// the first change until the tool bar, status bar and side list have been dealt with.
void CPipeLayoutView::PrintPreview()
{
    CPipeLayoutFrame* frame = m_frame;
    const CorrelationWindowServices& services = correlationWindowServices();
    m_previewActive = true;
    // Read before showMaximized() changes it; the end of the method restores the window from this
    // copy.
    const Qt::WindowStates frameState = frame ? frame->windowState() : Qt::WindowNoState;
    const bool sideListShown = frame && frame->IsSideListShown();
    if (frame) {
        frame->showMaximized();
        frame->GetToolBar()->hide();
        frame->GetStatusBar()->hide();
        if (sideListShown)
            frame->ShowSideList(true);
    }
    // The hooks are optional, and each is tested before it is called.
    if (services.enterPreviewLayout)
        services.enterPreviewLayout();
    QPrinter printer(QPrinter::HighResolution);
    tw::print::printPreview(*this, printer, this);
    if (frame) {
        frame->GetToolBar()->show();
        frame->GetStatusBar()->show();
        if (sideListShown)
            frame->ShowSideList(false);
    }
    if (services.leavePreviewLayout)
        services.leavePreviewLayout();
    m_previewActive = false;
    if (frame) {
        // Window states are flags that can be combined, and a minimised window may carry the
        // maximised flag too. Testing minimised first brings such a window back minimised.
        if (frameState & Qt::WindowMinimized)
            frame->showMinimized();
        else if (frameState & Qt::WindowMaximized)
            frame->showMaximized();
        else
            frame->showNormal();
    }
}
