#include "platform/print/PrintRun.h"

#include "platform/text/SafeSave.h"
#include "platform/text/WriteTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include <utility>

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
    // The printer writes its file by name while it lives: into a folder of
    // its own, made beside the target with a name nobody knows beforehand
    // and rights for this user only, so that no link put there leads the
    // pages elsewhere. Only a whole run then replaces the file the target's
    // path leads to, as every file of the suite is replaced (never the open
    // job's).
    text::WriteTarget target(path);
    if (!target.IsValid())
        return false;
    const QTemporaryDir folder(QFileInfo(target.Path()).dir().filePath(QStringLiteral(".print-XXXXXX")));
    if (!folder.isValid())
        return false;
    const QString partial = folder.filePath(QStringLiteral("print.pdf"));
    bool printed = false;
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(partial);
        printer.setPageOrientation(orientation ? *orientation : printable.fittingOrientation(printer));
        printed = printDocument(printable, printer);
    }
    QFile file(partial);
    const QByteArray pdf = printed && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    return !pdf.isEmpty() && file.error() == QFileDevice::NoError && text::saveFileAtomically(std::move(target), pdf);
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
