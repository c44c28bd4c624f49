// Printing of the correlation view: one landscape page with the pipe layout
// map, the correlation curve, the report of the path and its leak results and
// a footer.
#include "correlation/ui/CorrelationView.h"

#include "charts/PainterCanvas.h"
#include "charts/ReportTable.h"
#include "correlation/ui/CorrelationControls.h"
#include "correlation/ui/CorrelationFrame.h"
#include "correlation/ui/CorrelationPeakPane.h"
#include "correlation/ui/CorrelationToolBar.h"
#include "correlation/ui/CorrelationWindowServices.h"
#include "correlation/ui/PrintGrid.h"
#include "document/ui/BellvaneDoc.h"
#include "platform/print/PrintRun.h"
#include "platform/text/Cp1252.h"
#include "platform/ui/MessageService.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

using namespace tw::correlation;

namespace {

// Lays out and draws the printed page, and runs it through a printer, a PDF file or a preview. All
// three routes hand this view to the print functions, which call back into beginPrinting,
// printPage and endPrinting. The page shows the state left by the last correlation: the map and
// the report both follow the path kept in m_search, and the footer names m_recordingKey. Drawing
// the curve resizes the live pane for a moment, and the preview rearranges the frame, so both put
// back what they changed.
constexpr int kPrintFailedWord = 498;
constexpr int kPrintCaptionWord = 229;
// The curve is drawn at this size and scaled to the page, so its fonts and
// lines keep the proportions of a large window.
constexpr QSize kPrintedCurveSize(1500, 800);

QString Decode(const QByteArray& bytes)
{
    return tw::text::decodeCp1252(bytes);
}

}

// The returned 1 is the page count and has to agree with the range set in Print.
int CCorrelationView::beginPrinting(QPainter&, QPrinter&)
{
    m_printing = true;
    return 1;
}

void CCorrelationView::endPrinting(QPainter&, QPrinter&)
{
    m_printing = false;
}

void CCorrelationView::printPage(QPainter& painter, QPrinter&, const tw::print::PrintInfo& info)
{
    // The areas are measured from the page's own top left corner, so the rectangle is moved to the
    // origin first.
    const QRect page = info.pageRect.translated(-info.pageRect.topLeft());
    // The page in thousandths of its width across and in the same units down.
    const int footerHeight = page.height() / 12;
    // Integer division leaves odd pixels to the later areas, so no gap opens. A page 1200 wide and
    // 900 high gives a footer of 75, a body of 825, a curve 412 high and a lower half 413 high
    // that starts at 412.
    const QRect body(page.left(), page.top(), page.width(), page.height() - footerHeight);
    const QRect curveArea(body.left(), body.top(), body.width(), body.height() / 2);
    const QRect lower(body.left(), curveArea.bottom() + 1, body.width(), body.height() - curveArea.height());
    const QRect reportArea(lower.left(), lower.top(), lower.width() / 2, lower.height());
    const QRect mapArea(reportArea.right() + 1, lower.top(), lower.width() - reportArea.width(), lower.height());
    PrintLayoutMap(painter, mapArea);
    PrintCurve(painter, curveArea);
    PrintReport(painter, reportArea);
    PrintFooter(painter, page);
}

// Prints by redrawing the screen pane itself on a canvas over the painter, so the page shows the
// series and markers the pane holds at that moment.
void CCorrelationView::PrintCurve(QPainter& painter, const QRect& area)
{
    CCorrelationPeakPane* pane = GetCurvePane();
    if (pane == nullptr)
        return;
    // Kept so that the pane can return to its size on screen once the curve is drawn.
    const QSize shownSize = pane->size();
    pane->resize(kPrintedCurveSize);
    // A pane that was never created is created here at the printed size; otherwise it only takes
    // the new size. Either way its layout fits kPrintedCurveSize before the redraw.
    pane->IsCreated() ? pane->OnSize(kPrintedCurveSize) : pane->OnCreated(kPrintedCurveSize);
    pane->SetPolylineBatch(true);
    painter.save();
    painter.translate(area.topLeft());
    // Width and height scale separately to fill the area: 3000 by 1200 gives factors of 2 and 1.5.
    painter.scale(double(area.width()) / kPrintedCurveSize.width(), double(area.height()) / kPrintedCurveSize.height());
    {
        // The inner block ends the canvas's life before the painter it draws on is restored.
        CPainterCanvas canvas(painter);
        pane->Redraw(&canvas);
    }
    painter.restore();
    pane->SetPolylineBatch(false);
    pane->resize(shownSize);
    // The pane is told its old size directly as well, to match the direct call made for the
    // printed size.
    pane->OnSize(shownSize);
}

void CCorrelationView::PrintLayoutMap(QPainter& painter, const QRect& area)
{
    CBellvaneDoc* document = GetBellvaneDocument();
    // The drawing function is optional; without it, or without a document, the map's area stays
    // blank.
    const CorrelationWindowServices& services = correlationWindowServices();
    // The pair's path alone, as the layout editor draws it on paper.
    if (document != nullptr && services.drawPathLayout)
        services.drawPathLayout(painter, area, *document, m_search.pair.path);
}

void CCorrelationView::PrintReport(QPainter& painter, const QRect& area)
{
    CBellvaneDoc* document = GetBellvaneDocument();
    if (document == nullptr)
        return;
    // The pipes of the correlated path and the leak results found on them.
    CReportTable table;
    const QList<qint16>& path = m_search.pair.path;
    // Both calls fill the same table, pipes first and then results, and both are limited to the
    // same path.
    document->GetPipeNetwork().FillPipeReport(table, &path);
    document->GetPipeNetwork().FillResultReport(table, &path);
    table.DrawCorrelationReport(painter, area.left(), area.top(), area.right(), area.bottom(), true, true);
}

void CCorrelationView::PrintFooter(QPainter& painter, const QRect& page)
{
    // One line is a sixtieth of the page height but at least 8, so the text stays legible on a
    // small page.
    const int lineHeight = std::max(8, page.height() / 60);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(lineHeight);
    font.setWeight(QFont::DemiBold);
    painter.save();
    painter.setFont(font);
    painter.setPen(QPen(Qt::black, std::max(1, lineHeight / 8)));
    // The footer is built upwards from the page's bottom edge. With a height of 1200 a line is 20,
    // the path's baseline is at 1189, the print text's at 1159 and the rule at 1129, inside the
    // footer band that starts at 1100.
    const int pathY = page.bottom() - lineHeight / 2;
    const int printedY = pathY - lineHeight * 3 / 2;
    const int ruleY = printedY - lineHeight * 3 / 2;
    painter.drawLine(page.left(), ruleY, page.right(), ruleY);
    // The logo keeps its 8 : 1 proportions in the band below the line.
    const int logoHeight = page.bottom() - ruleY - 1;
    painter.drawImage(QRect(page.right() - 8 * logoHeight, ruleY + 1, 8 * logoHeight, logoHeight), CPrintGrid::GetLogo());
    CBellvaneDoc* document = GetBellvaneDocument();
    painter.drawText(page.left(), pathY, document ? document->GetPathName() : QString());
    // The word file holds no word for the recording's part.
    const QString recorded = QStringLiteral(", Recorded ") + Decode(m_recordingKey);
    painter.drawText(page.left(), printedY, CPrintGrid::PrintedText() + recorded);
    painter.restore();
}

bool CCorrelationView::PrintToPdf(const QString& path)
{
    return tw::print::printToPdf(*this, path, QPageLayout::Landscape);
}

void CCorrelationView::Print()
{
    QPrinter printer(QPrinter::HighResolution);
    const QPageLayout::Orientation saved = printer.pageLayout().orientation();
    printer.setPageOrientation(QPageLayout::Landscape);
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, 1);
    // A cancelled dialog ends the condition before anything is printed, so the message appears
    // only when printing itself failed.
    if (dialog.exec() == QDialog::Accepted && !tw::print::printDocument(*this, printer)) {
        tw::ui::messageService().showMessage(WordText(kPrintCaptionWord), WordText(kPrintFailedWord),
                                             tw::ui::MessageButtons::Ok, tw::ui::MessageIcon::Error, this);
    }
    printer.setPageOrientation(saved);
}

// Holds m_printPreview up while the frame is rearranged and the preview runs, then gives the
// window back its earlier state. Without a frame the preview still runs, and only the window steps
// are skipped.
void CCorrelationView::PrintPreview()
{
    CCorrelationFrame* frame = GetFrame();
    const CorrelationWindowServices& services = correlationWindowServices();
    m_printPreview = true;
    const bool settingsBarShown = frame != nullptr && frame->IsSettingsBarShown();
    if (frame != nullptr) {
        // Has to precede showMaximized, or the state read back at the end would be the maximized
        // one.
        frame->RememberWindowState();
        frame->showMaximized();
        frame->GetToolBar()->hide();
        frame->GetSettingsBar()->hide();
        frame->GetGraphTypeBar()->hide();
    }
    if (services.enterPreviewLayout)
        services.enterPreviewLayout();
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageOrientation(QPageLayout::Landscape);
    tw::print::printPreview(*this, printer, this);
    if (frame != nullptr) {
        frame->GetToolBar()->show();
        frame->ShowSettingsBar(!settingsBarShown);
    }
    if (services.leavePreviewLayout)
        services.leavePreviewLayout();
    m_printPreview = false;
    if (frame != nullptr) {
        const Qt::WindowStates state = frame->GetLastWindowState();
        // Window states are flags that can be combined, so minimized is tested first: a window
        // both minimized and maximized returns minimized.
        if (state & Qt::WindowMinimized)
            frame->showMinimized();
        else if (state & Qt::WindowMaximized)
            frame->showMaximized();
        else
            frame->showNormal();
    }
}
