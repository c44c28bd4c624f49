/*
 * Supplies the defaults for a printable: no clean-up after the last page, and the printer's
 * current orientation.
 */
#include "platform/print/Printable.h"

#include <QPrinter>

namespace tw::print {

void Printable::endPrinting(QPainter&, QPrinter&)
{
}

QPageLayout::Orientation Printable::fittingOrientation(const QPrinter& printer) const
{
    return printer.pageLayout().orientation();
}

}
