#include "platform/print/PrintRun.h"

#include "platform/text/SafeSave.h"

#include <QFile>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace tw::print {

bool printDocument(Printable& printable, QPrinter& printer, bool preview)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int pageCount = printable.beginPrinting(painter, printer);
    // The page range the user chose, within the pages there are.
    int first = 1;
    int last = pageCount;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(first, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : pageCount);
    }
    PrintInfo info;
    info.pageCount = pageCount;
    info.preview = preview;
    info.pageRect = printer.pageLayout().paintRectPixels(printer.resolution());
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        info.currentPage = page;
        painter.save();
        printable.printPage(painter, printer, info);
        painter.restore();
    }
    printable.endPrinting(painter, printer);
    painter.end();
    return pageCount > 0 && first <= last;
}

bool printToPdf(Printable& printable, const QString& path, std::optional<QPageLayout::Orientation> orientation)
{
    const QString partial = path + QStringLiteral(".part");
    bool printed = false;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial);
        printer.setPageOrientation(orientation ? *orientation : printable.fittingOrientation(printer));
        printed = printDocument(printable, printer);
    }
    // The printer writes its file while it lives; only a whole run replaces
    // an earlier file of that name, as every file of the suite is replaced
    // (never the open job's).
    QFile file(partial);
    const QByteArray pdf = printed && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    const bool saved = !pdf.isEmpty() && file.error() == QFileDevice::NoError && text::saveFileAtomically(path, pdf);
    file.close();
    QFile::remove(partial);
    return saved;
}

bool printWithDialog(Printable& printable, QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return printDocument(printable, printer);
}

void printPreview(Printable& printable, QPrinter& printer, QWidget* parent)
{
    QPrintPreviewDialog dialog(&printer, parent);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&printable](QPrinter* target) { printDocument(printable, *target, true); });
    dialog.exec();
}

}
