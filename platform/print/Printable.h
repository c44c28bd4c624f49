#pragma once

#include <QPageLayout>
#include <QRect>

class QPainter;
class QPrinter;

namespace tw::print {

// Where a print run stands, as a page's drawing sees it.
struct PrintInfo
{
    int currentPage = 1;
    int pageCount = 1;
    // The printable area of the page, in the printer's device units.
    QRect pageRect;
    bool preview = false;
};

// Something that prints itself page by page: a view, a chart, a grid.
class Printable
{
public:
    virtual ~Printable() = default;

    // Before the first page: the number of pages to print; 0 prints nothing.
    virtual int beginPrinting(QPainter& painter, QPrinter& printer) = 0;
    virtual void printPage(QPainter& painter, QPrinter& printer, const PrintInfo& info) = 0;
    virtual void endPrinting(QPainter& painter, QPrinter& printer);
    // The way round the printer's paper the pages fit best; the printer's
    // own unless the printable knows better.
    virtual QPageLayout::Orientation fittingOrientation(const QPrinter& printer) const;
};

}
