#include "platform/print/Printable.h"

namespace tw::print {

void Printable::endPrinting(QPainter&, QPrinter&)
{
}

}
